// The files an import refers to, as contents: each distinct content (MD5 and
// size) is stored once, shared by every entry that refers to it through its
// reference count. The import resolves each referred file to a content: one
// the diary already stores (only its count is raised at the merge) or a new
// one (written into the temporary database's import_files).
#ifndef VELMORA_IMPORT_IMPORT_CONTENTS_H_
#define VELMORA_IMPORT_IMPORT_CONTENTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/path_record.h"

struct sqlite3;

namespace quorvane {

class TaskManagerAbstract;
class Task;

// One content the diary already stores (a files row).
struct ImportAttachment {
  std::string guid;
  std::string hash;  // 32 lower-case hexadecimal digits
  std::string type;
  std::int64_t size = 0;
};

// One distinct content the imported entries refer to.
struct AttachmentFile {
  bool existsInDb = false;  // an ImportAttachment: no row is written
  std::string sourcePath;   // UTF-8; empty for a stored content met by guid only
  std::string type;         // the file's extension, or the stored type
  std::string guid;         // new, or the stored guid
  std::string hash;
  std::int64_t size = 0;
  std::int64_t referred = 0;  // references this import makes to it
};

// What an entry writes for a resolved file.
struct ContentRef {
  std::string guid;
  std::string type;
};

// The contents the diary at `database_path` stores. Null when the diary is
// not open. Rows whose guid or hash is NULL are passed over; `stop` ends the
// reading early.
std::optional<std::vector<ImportAttachment>> ReadExistingFiles(TaskManagerAbstract& core,
                                                               const std::u16string& database_path,
                                                               const std::function<bool()>& stop);

// The contents one import gathers, in the order first met.
class ImportContents {
 public:
  explicit ImportContents(std::vector<ImportAttachment> existing)
      : existing_(std::move(existing)) {}

  // The content of the picked file, counted once more; none when the file
  // cannot be read for its digest, which the caller treats as a file that
  // was not found. A new content takes the record's extension as its type.
  std::optional<ContentRef> Resolve(const PathRecord& record);

  // One more reference to the stored content with this guid, for markup that
  // keeps naming it although its file was not picked; false when the diary
  // stores no such content.
  bool CountStoredReference(const std::string& guid);

  const std::vector<AttachmentFile>& files() const { return files_; }

 private:
  ContentRef Count(AttachmentFile file);

  std::vector<ImportAttachment> existing_;
  std::vector<AttachmentFile> files_;
};

// Called with each output line.
using OutputLineSink = std::function<void(std::u16string line)>;

// Writes every new content into import_files of the temporary database `db`,
// its blob copied from its source in pieces, and reports each with a line.
// False when a content could not be stored whole (the import must then fail:
// a row left zero-filled would reach the diary); a stop ends the copying with
// true, the caller rolling everything back.
bool WriteImportAttachments(sqlite3* db, const std::vector<AttachmentFile>& files,
                            const OutputLineSink& output, const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_CONTENTS_H_
