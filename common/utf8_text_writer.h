// The UTF-8 writer of the export jobs: a file written in pieces.
#ifndef VELMORA_COMMON_UTF8_TEXT_WRITER_H_
#define VELMORA_COMMON_UTF8_TEXT_WRITER_H_

#include <memory>
#include <string>
#include <string_view>

#include "common/atomic_file_writer.h"
#include "common/file_system.h"

namespace quorvane {

// Every method throws std::runtime_error on failure. A file opened anew
// replaces the old one only when the writer is closed (or destroyed) without
// an earlier failure, so an export that breaks off leaves the old file
// intact; a file opened for appending is written in place.
class Utf8TextWriter {
 public:
  Utf8TextWriter() = default;
  Utf8TextWriter(const Utf8TextWriter&) = delete;
  Utf8TextWriter& operator=(const Utf8TextWriter&) = delete;
  ~Utf8TextWriter();

  // Closes a file already open first. Without append the mark EF BB BF is
  // written at once; with append the file (created if missing) gets no mark.
  void Open(const std::string& path, bool append);
  // Opens anew like Open(path, false), but Close puts the file in place only
  // when no file has taken the name by then; otherwise Close throws and the
  // last error is 183, the name keeping its file.
  void OpenNew(const std::string& path);
  // Writes the bytes (the mark first when it is not written yet).
  void Write(std::string_view utf8);
  void WriteBom();
  void Flush();
  // Finishes the file: flushed, and put in place of the old one.
  void Close();
  // Drops what was written: a file opened anew is removed and the old one
  // stays; a file opened to append is closed with what reached it.
  void Abandon();

 private:
  void RequireOpen() const;
  void WriteRaw(std::string_view bytes, const char* error_text);

  std::unique_ptr<AtomicFileWriter> replacing_;  // when opened anew
  FileHandle appending_;                         // when opened to append
  std::string buffer_;
  bool bom_written_ = false;
  bool failed_ = false;
  bool keep_existing_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_UTF8_TEXT_WRITER_H_
