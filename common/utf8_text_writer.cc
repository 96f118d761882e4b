/*
 * Writes UTF-8 text through a buffer into one of two sinks: an AtomicFileWriter when the file is
 * opened anew, or an appending file descriptor. Bytes collect in buffer_ and reach the sink once
 * it holds 64 KiB, or on Flush and Close. A flush failure sets failed_; after that every write
 * throws, and Close neither commits nor throws again. Close commits the new file or closes the
 * appended one.
 */
#include "common/utf8_text_writer.h"

#include <fcntl.h>

#include <stdexcept>

#include "common/file_path.h"

namespace quorvane {
namespace {

// 1 << 16 is 65536 bytes.
constexpr std::size_t kBufferBytes = 1 << 16;
constexpr char kOpenFailed[] = "ファイルを開けませんでした";
constexpr char kBomFailed[] = "BOMの書き込みに失敗しました";
constexpr char kWriteFailed[] = "文字列の書き込みに失敗しました";
constexpr char kFlushFailed[] = "flushに失敗しました";
constexpr char kNotOpen[] = "ファイルが開かれていません";

}  // namespace

Utf8TextWriter::~Utf8TextWriter() {
  try {
    Close();
  } catch (const std::exception&) {
    // A destructor cannot report: the old file stays in place.
  }
}

void Utf8TextWriter::Open(const std::string& path, bool append) {
  Close();
  bom_written_ = false;
  failed_ = false;
  // These are reset only after the previous file is closed, so a failure there does not block the
  // new file.
  keep_existing_ = false;
  if (append) {
    std::string plain;
    if (ToSystemPath(path, &plain)) {
      appending_ =
          FileHandle(::open(plain.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    }
    if (!appending_.valid()) throw std::runtime_error(kOpenFailed);
    // An appended file gets no mark; marking it as written keeps Write from adding one.
    bom_written_ = true;
    return;
  }
  auto writer = std::make_unique<AtomicFileWriter>();
  if (!writer->Open(path)) throw std::runtime_error(kOpenFailed);
  replacing_ = std::move(writer);
  WriteBom();
}

void Utf8TextWriter::OpenNew(const std::string& path) {
  Open(path, /*append=*/false);
  // Set after Open, because Open clears it.
  keep_existing_ = true;
}

void Utf8TextWriter::Write(std::string_view utf8) {
  RequireOpen();
  if (!bom_written_) WriteBom();
  WriteRaw(utf8, kWriteFailed);
}

void Utf8TextWriter::WriteBom() {
  RequireOpen();
  WriteRaw("\xEF\xBB\xBF", kBomFailed);
  bom_written_ = true;
}

void Utf8TextWriter::Flush() {
  RequireOpen();
  if (buffer_.empty()) return;
  const bool ok = replacing_ ? replacing_->Write(buffer_.data(), buffer_.size())
                             : appending_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (!ok) {
    failed_ = true;
    throw std::runtime_error(kFlushFailed);
  }
}

void Utf8TextWriter::Close() {
  if (!replacing_ && !appending_.valid()) return;
  // A failure already thrown by Flush is not reported a second time, and the new file is not
  // committed.
  const bool failed_before = failed_;
  bool ok = !failed_before;
  if (ok) {
    try {
      Flush();
    } catch (const std::runtime_error&) {
      ok = false;
    }
  }
  buffer_.clear();
  if (replacing_) {
    ok = ok && (keep_existing_ ? replacing_->CommitNew() : replacing_->Commit());
    replacing_.reset();  // discards the temporary file unless committed
  } else {
    // The handle is closed even after a failed flush.
    ok = appending_.Close() && ok;
  }
  if (!ok && !failed_before) throw std::runtime_error(kFlushFailed);
}

void Utf8TextWriter::Abandon() {
  buffer_.clear();
  replacing_.reset();
  appending_.Close();
  failed_ = false;
}

void Utf8TextWriter::RequireOpen() const {
  if (!replacing_ && !appending_.valid()) throw std::runtime_error(kNotOpen);
}

void Utf8TextWriter::WriteRaw(std::string_view bytes, const char* error_text) {
  if (failed_) throw std::runtime_error(error_text);
  buffer_.append(bytes);
  if (buffer_.size() < kBufferBytes) return;
  try {
    Flush();
  } catch (const std::runtime_error&) {
    // The caller's message replaces the flush message, so a failing Write reports kWriteFailed.
    throw std::runtime_error(error_text);
  }
}

}  // namespace quorvane
