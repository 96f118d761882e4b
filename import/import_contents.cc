/*
 * Reads the contents the diary already stores, resolves each file an import refers to into a
 * shared content record, and writes the new ones into the temporary database. ReadExistingFiles
 * fills the list that ImportContents is built with. Resolve and CountStoredReference then add to
 * files_ or raise a count there, in first-met order. WriteImportAttachments later walks that same
 * files() list and copies only entries whose existsInDb is false. The stop test is asked between
 * rows, between contents and, through StopObserver, at each blob piece.
 */
#include "import/import_contents.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "common/file_path.h"
#include "common/file_system.h"
#include "common/guid.h"
#include "common/md5.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/diary_schema.h"
#include "core/file_blob_insert.h"
#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectFiles("SELECT guid, type, size, hash FROM files;");

constexpr char16_t kWriteAttachmentsLine[] = u"---------- ${WriteAttachments}\n";
constexpr char16_t kSucceedMark[] = u"  + [${Succeed}] ";
constexpr char16_t kFailMark[] = u"  - [${Fail}] ";

// Asks the stop test at every piece copied.
class StopObserver : public BlobWriteObserver {
 public:
  // Keeps a reference, not a copy, so the function passed in must outlive the observer.
  explicit StopObserver(const std::function<bool()>& stop) : stop_(stop) {}
  // Returning false once the stop test says true asks the blob copy to end early.
  bool OnPieceWritten(std::int64_t) override { return !stop_(); }

 private:
  const std::function<bool()>& stop_;
};

// Clamps the reference count to the int32 range before it is written, so a count above 2147483647
// is stored as 2147483647, not wrapped.
std::int32_t ReferredAsInt32(std::int64_t referred) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(referred, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::optional<std::vector<ImportAttachment>> ReadExistingFiles(TaskManagerAbstract& core,
                                                               const std::u16string& database_path,
                                                               const std::function<bool()>& stop) {
  // The lock is held for the whole read so the diary's connection cannot be used from elsewhere
  // meanwhile.
  DatabaseLock lock(core);
  sqlite3* db = core.GetDatabaseLocked(database_path);
  if (db == nullptr) return std::nullopt;
  std::vector<ImportAttachment> files;
  SqlStatement select(db, DecodeLiteral(kSelectFiles));
  // The step is taken before the stop test, so a stop leaves out the current row and returns the
  // rows read so far, not nullopt.
  while (select.StepRetryingBusy() == SQLITE_ROW && !stop()) {
    const auto guid = ColumnText(select.get(), 0);
    const auto hash = ColumnText(select.get(), 3);
    if (!guid || !hash) continue;
    // A NULL type becomes the empty string, and the size is read as a 64-bit integer.
    files.push_back({std::string(*guid), std::string(*hash),
                     std::string(ColumnText(select.get(), 1).value_or("")),
                     sqlite3_column_int64(select.get(), 2)});
  }
  return files;
}

// A match already gathered in this import wins first, then a stored diary content, else a new
// content with a fresh guid. Both tests compare hash and size.
std::optional<ContentRef> ImportContents::Resolve(const PathRecord& record) {
  AttachmentFile file;
  file.sourcePath = StripLongPathPrefix(record.fullPath);
  Md5 md5;
  const char* digest = md5.DigestFile(file.sourcePath);
  if (digest == nullptr) return std::nullopt;
  file.hash = digest;
  file.size = static_cast<std::int64_t>(GetFileSizeByPath(file.sourcePath));
  for (AttachmentFile& known : files_) {
    if (known.hash == file.hash && known.size == file.size) {
      // A repeat of a content already gathered only raises its count and adds no record, so two
      // identical picked files share one guid.
      ++known.referred;
      return ContentRef{known.guid, known.type};
    }
  }
  for (const ImportAttachment& stored : existing_) {
    if (stored.size == file.size && stored.hash == file.hash) {
      // A stored content is recorded so its count can be raised at the merge, but
      // WriteImportAttachments passes it over.
      file.existsInDb = true;
      file.type = stored.type;
      file.guid = stored.guid;
      return Count(std::move(file));
    }
  }
  file.type = record.extension;
  file.guid = WideToUtf8(NewGuidString());
  return Count(std::move(file));
}

bool ImportContents::CountStoredReference(const std::string& guid) {
  const auto stored = std::find_if(existing_.begin(), existing_.end(),
                                   [&](const ImportAttachment& a) { return a.guid == guid; });
  if (stored == existing_.end()) return false;
  for (AttachmentFile& known : files_) {
    if (known.hash == stored->hash && known.size == stored->size) {
      ++known.referred;
      return true;
    }
  }
  // The content is recorded with an empty source path. Count then sets referred to 1, so the 0
  // here is replaced.
  Count({.existsInDb = true,
         .sourcePath = {},
         .type = stored->type,
         .guid = stored->guid,
         .hash = stored->hash,
         .size = stored->size,
         .referred = 0});
  return true;
}

ContentRef ImportContents::Count(AttachmentFile file) {
  // Every new record starts with one reference, the one that made Count be called.
  file.referred = 1;
  files_.push_back(std::move(file));
  return {files_.back().guid, files_.back().type};
}

bool WriteImportAttachments(sqlite3* db, const std::vector<AttachmentFile>& files,
                            const OutputLineSink& output, const std::function<bool()>& stop) {
  // The header is written only before the first content that is really written, so an import that
  // meets only stored contents prints no section.
  bool header = false;
  bool all_stored = true;
  StopObserver observer(stop);
  for (const AttachmentFile& file : files) {
    if (stop()) break;
    if (file.existsInDb) continue;
    if (!header) {
      output(kWriteAttachmentsLine);
      header = true;
    }
    const int code = InsertFileBlobFromFile(db, diary::kImportFilesTable, file.guid, file.type,
                                            file.size, file.hash, ReferredAsInt32(file.referred),
                                            file.sourcePath, &observer);
    // The loop stops at the first failed content, so later contents are neither written nor
    // reported.
    if (code != SQLITE_OK) all_stored = false;
    output((code == SQLITE_OK ? kSucceedMark : kFailMark) +
           Utf8ToWide(FileNameFromPath(std::string_view(file.sourcePath))) + u"\n");
    if (!all_stored) break;
  }
  // A blank line closes the section only when it was opened.
  if (header) output(u"\n");
  return all_stored;
}

}  // namespace quorvane
