/*
 * Runs as a task that loads the stored file of one guid from a diary inside a transaction. In
 * base64 mode each blob is encoded piece by piece into content_; in text mode the blob is decoded
 * from its detected encoding into UTF-8. The file type and a found flag come from the same rows,
 * and the status combines read success with whether any row matched. After Run, FillResult hands
 * content_ out in slices of at most kImageSliceBytes, each slice ending on a UTF-8 character
 * boundary.
 */
#include "core/load_image_task.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "common/base64.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "common/text_encoding.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/stored_file_blobs.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectForBase64("SELECT rowid, type, blob FROM files WHERE guid=?;");
constexpr StoredLiteral kSelectForText("SELECT type, size, blob FROM files WHERE guid=?;");
constexpr StoredLiteral kTypeColumn("type");
constexpr StoredLiteral kSizeColumn("size");
constexpr StoredLiteral kBlobColumn("blob");

// A slice is shortened by at most this many bytes to end on a character.
constexpr std::uint64_t kMostSliceCut = 31;

// Continuation bytes have the form 10xxxxxx; a slice may start at any other byte without splitting
// a multi-byte character.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The stored type is read as ANSI bytes, and a NULL column gives an empty string.
std::u16string ColumnTypeText(sqlite3_stmt* row, int column) {
  return AnsiToWide(ColumnText(row, column).value_or(std::string_view()));
}

// The stored bytes decoded by the encoding their first bytes show.
std::string DecodeStoredText(std::string_view bytes) {
  // Only the first kEncodingSampleBytes bytes, or fewer for short text, go to detection; the whole
  // text is then decoded with the result and returned as UTF-8.
  ByteSample sample(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                       bytes.size(), kEncodingSampleBytes)));
  TextEncoding code = DetectTextEncoding(sample);
  if (code == kEncodingUnknown) code = kEncodingAnsi;
  const ByteSample all(bytes.begin(), bytes.end());
  return WideToUtf8(DecodeTextBytes(all, code, kReadWholeFile));
}

}  // namespace

LoadImageTask::LoadImageTask(LoadImageRequest request)
    : Task(kTaskTypeLoadImage),
      path_(std::move(request.path)),
      guid_(std::move(request.guid)),
      user_name_(std::move(request.user_name)),
      further_text_(std::move(request.text)),
      text_mode_(request.read_flag) {}

// Every matching row is marked found, and its type is taken from column 1 because column 0 is
// rowid. A cancel request is checked both before rows and after each piece.
int LoadImageTask::ReadAsBase64(TaskManagerAbstract* core, sqlite3* db, bool* found) {
  StoredFileReader reader;
  reader.stop_requested = [&] { return core->IsCancelRequested(this); };
  reader.begin_row = [&](sqlite3_stmt* row) {
    *found = true;
    file_type_ = ColumnTypeText(row, 1);
    return StoredFileRowAction::kRead;
  };
  // Each piece is encoded at its place in the blob, so the pieces together
  // are the base64 of the whole blob.
  reader.piece = [&](const std::uint8_t* data, std::size_t size, std::uint64_t offset,
                     std::uint64_t blob_size) {
    content_ += Base64EncodeStream(data, offset, size, blob_size, kBase64Alphabet);
    return !core->IsCancelRequested(this);
  };
  const StoredFileReadResult read =
      ReadStoredFileBlobs(db, DecodeLiteral(kSelectForBase64), WideToOem(guid_), reader);
  // SQLITE_DONE becomes SQLITE_OK; any other code, a cancel included, is passed up as is.
  return read.code == SQLITE_DONE ? SQLITE_OK : read.code;
}

// Columns are matched by name. Size comes before blob in the SELECT, so each row's size is set
// before its blob is clipped by it.
int LoadImageTask::ReadAsText(TaskManagerAbstract* core, sqlite3* db, bool* found) {
  SqlStatement select(db, DecodeLiteral(kSelectForText));
  if (!select.ok()) return select.compile_result();
  if (!select.BindText(1, WideToOem(guid_))) return SQLITE_RANGE;
  const std::string type_column = DecodeLiteral(kTypeColumn);
  const std::string size_column = DecodeLiteral(kSizeColumn);
  const std::string blob_column = DecodeLiteral(kBlobColumn);
  sqlite3_stmt* row = select.get();
  int code = SQLITE_ROW;
  // A cancel ends the loop with code still SQLITE_ROW, which is returned as a non-OK result.
  while (!core->IsCancelRequested(this) && (code = select.StepRetryingBusy()) == SQLITE_ROW) {
    std::int64_t size = 0;
    for (int i = 0; i < sqlite3_column_count(row); ++i) {
      const char* name = sqlite3_column_name(row, i);
      if (name == nullptr) continue;
      if (type_column == name) {
        file_type_ = ColumnTypeText(row, i);
      } else if (size_column == name) {
        size = sqlite3_column_int64(row, i);
      } else if (blob_column == name) {
        const void* bytes = sqlite3_column_blob(row, i);
        // The stored size is trusted only as far as the blob really reaches.
        const auto length = static_cast<std::size_t>(std::clamp<std::int64_t>(
            size, 0, sqlite3_column_bytes(row, i)));
        *found = true;
        // With size 5000 and a 3000-byte blob, 3000 bytes are decoded; a negative size decodes
        // nothing, though the row still counts as found.
        if (bytes != nullptr && length > 0) {
          content_ += DecodeStoredText(std::string_view(static_cast<const char*>(bytes), length));
        }
      }
    }
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

void LoadImageTask::Run(TaskManagerAbstract* core) {
  try {
    SqlTransaction transaction(*core, path_);
    // A diary that cannot be opened ends as kErrorFileNotFound without any read.
    if (!transaction.is_open()) {
      set_status(kErrorFileNotFound);
      return;
    }
    int code = SQLITE_ERROR;
    bool found = false;
    if (transaction.Begin()) {
      code = text_mode_ ? ReadAsText(core, transaction.db(), &found)
                        : ReadAsBase64(core, transaction.db(), &found);
      // A failed commit turns a successful read into SQLITE_ERROR but keeps an earlier error code.
      if (!transaction.Commit() && code == SQLITE_OK) code = SQLITE_ERROR;
    }
    // Success needs SQLITE_OK and at least one row of the guid, so an unknown guid ends as
    // kErrorOpenFailed.
    set_status(code == SQLITE_OK && found ? kErrorSuccess : kErrorOpenFailed);
  } catch (const std::exception&) {
    // Any std::exception from the transaction or the reads ends as kErrorOpenFailed instead of
    // leaving Run.
    set_status(kErrorOpenFailed);
  }
}

// Returns the position after the slice. At or past the end it returns at once and leaves slice
// untouched.
std::uint64_t LoadImageTask::GetNextSlice(std::string& slice, std::uint64_t max_bytes) {
  const std::uint64_t size = content_.size();
  if (position_ >= size) return position_;
  // With fewer than max_bytes left, the rest goes out whole. Exactly max_bytes left takes the cut
  // path, whose first check reads content_[size], the string's terminating null, which is not a
  // continuation.
  if (size - position_ < max_bytes) {
    slice.assign(content_, position_);
    position_ = size;
    return position_;
  }
  std::uint64_t length = max_bytes;
  // Back off while the slice would end inside a character, that is, while
  // the byte after it continues one.
  std::uint64_t cut = 0;
  while (cut <= kMostSliceCut && length > cut &&
         IsUtf8Continuation(content_[position_ + length - cut])) {
    ++cut;
  }
  // With max_bytes 10 and continuation bytes at position_+10 and +9, cut becomes 2 and 8 bytes go
  // out, so the next slice starts on the lead byte at position_+8. A run of 32 continuation bytes
  // leaves the slice at full length.
  if (cut < length && cut <= kMostSliceCut) length -= cut;
  slice.assign(content_, position_, length);
  position_ += length;
  return position_;
}

// Each call puts the next slice in result.base64 along with the position reached. It returns true
// once content_ is fully handed out, at once for empty content, in which case base64 is not
// assigned.
bool LoadImageTask::FillResult(TaskResult& result) {
  result.filepath = path_;
  result.guid = guid_;
  result.userName = user_name_;
  result.imageType = file_type_;
  result.base64Size = static_cast<std::int64_t>(content_.size());
  result.base64Position = static_cast<std::int64_t>(GetNextSlice(result.base64, kImageSliceBytes));
  return position_ >= content_.size();
}

}  // namespace quorvane
