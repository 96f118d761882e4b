// The copy of the stored files that exported JSON entries refer to: one file
// per files row, named guid + "." + type (the guid alone without a type), in
// a folder beside the export, so that an import finds them again.
#ifndef VELMORA_EXPORT_EXPORT_ATTACHMENTS_H_
#define VELMORA_EXPORT_EXPORT_ATTACHMENTS_H_

#include <set>
#include <string>

#include "export/export_run.h"

struct sqlite3;

namespace quorvane {

// `guids` in byte order without duplicates; `folder` ends in "/". Nothing
// happens for an empty list. Each copy streams in pieces to a temporary
// file that takes its name only when complete and only when the name is
// still free; names already taken keep their files. The caller holds the
// database mutex.
void ExportAttachments(ExportRun& run, sqlite3* db, const std::string& folder,
                       const std::set<std::string>& guids);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_ATTACHMENTS_H_
