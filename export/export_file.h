// One output file of an export. It is written under a temporary name beside
// its place and put there by Finish only when every byte reached the disk and
// the name is still free, so a failed or abandoned file leaves nothing behind
// and never replaces a file that appeared meanwhile.
#ifndef VELMORA_EXPORT_EXPORT_FILE_H_
#define VELMORA_EXPORT_EXPORT_FILE_H_

#include <string>
#include <string_view>

#include "common/utf8_text_writer.h"

namespace quorvane {

class ExportFile {
 public:
  enum class Outcome { kPlaced, kNameTaken, kFailed };

  ExportFile() = default;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  // Abandons a file that was not finished.
  ~ExportFile() { Abandon(); }

  // Starts the file with the UTF-8 mark EF BB BF; false when it cannot be made.
  bool Open(const std::string& path);
  // False once any write failed (the file is then lost).
  bool Write(std::string_view bytes);
  Outcome Finish();
  void Abandon();

  bool is_open() const { return open_; }

 private:
  Utf8TextWriter writer_;
  bool open_ = false;
  bool failed_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_FILE_H_
