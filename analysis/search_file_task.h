// The search by file (type 10): the entries that refer to every one of a set
// of files chosen on disk. A stored file is known by its MD5 digest and size,
// so the task digests the chosen files, finds the stored file each one is,
// and keeps the entries that refer to all of them through their image list,
// their attachment list or an embedded-file block in their HTML.
#ifndef VELMORA_ANALYSIS_SEARCH_FILE_TASK_H_
#define VELMORA_ANALYSIS_SEARCH_FILE_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/hit_search_task.h"
#include "core/task_requests.h"

namespace quorvane {

// One distinct chosen file.
struct FileKey {
  std::uint64_t size = 0;
  std::string digest;  // lower-case hexadecimal MD5

  bool operator==(const FileKey&) const = default;
};

// The REGEXPi pattern of an opening div whose data-embed-file-guid attribute
// holds `guid` (optionally in double quotes); the guid is escaped, so it is
// matched as literal text.
std::string EmbeddedFilePattern(const std::string& guid);

class SearchFileTask : public HitSearchTask {
 public:
  explicit SearchFileTask(SearchFileRequest request, MillisecondTick tick = {});

  // Digests the chosen files (under the database mutex, so no other database
  // work of the page context runs meanwhile), then searches every source in
  // order: status 2 for a source that is not open, 110 for a failed
  // statement or transaction, else 0; the last source's outcome remains.
  void Run(TaskManagerAbstract* core) override;

  const std::vector<std::u16string>& paths() const { return paths_; }
  const std::vector<FileKey>& file_keys() const { return file_keys_; }

 private:
  void DigestChosenFiles(TaskManagerAbstract& core);
  void SearchOneSource(TaskManagerAbstract& core, const DataSource& source);
  // The stored file guids of the keys, in key order; *stopped when a stop
  // request ended the look-up. SQLite's code of the last failure, or
  // SQLITE_OK.
  int FindStoredGuids(TaskManagerAbstract& core, sqlite3* db, std::vector<std::string>* guids,
                      bool* stopped);

  const std::vector<std::u16string> paths_;
  std::vector<FileKey> file_keys_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_SEARCH_FILE_TASK_H_
