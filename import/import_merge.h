// The last stage of an import: the temporary database's entries and new
// contents copied into the diary, and the counts of the contents the diary
// already stored raised, all in one transaction, so that the diary receives
// the whole import or nothing of it.
#ifndef VELMORA_IMPORT_IMPORT_MERGE_H_
#define VELMORA_IMPORT_IMPORT_MERGE_H_

#include <functional>
#include <string>
#include <vector>

#include "import/import_contents.h"

namespace quorvane {

class TaskManagerAbstract;

enum class MergeOutcome {
  kMerged,
  kNotOpen,    // the diary is not open
  kFailed,     // attach, transaction, a copy, a count or the commit failed: nothing merged
  kCancelled,  // stopped before the commit: nothing merged
};

// Attaches the plain file `import_path` as import_db to the diary's
// connection (under the database mutex) and merges it. The attachment is
// always detached again.
MergeOutcome MergeImportDatabase(TaskManagerAbstract& core, const std::u16string& database_path,
                                 const std::string& import_path,
                                 const std::vector<AttachmentFile>& files,
                                 const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_MERGE_H_
