/*
 * Drives a Utf8TextWriter through open, write and finish, with open_ marking a file in progress
 * and failed_ latching the first write error, so later writes refuse and Finish abandons.
 */
#include "export/export_file.h"

#include <stdexcept>

#include "common/win_error.h"

namespace quorvane {

bool ExportFile::Open(const std::string& path) {
  Abandon();
  try {
    writer_.OpenNew(path);
  } catch (const std::runtime_error&) {
    writer_.Abandon();
    return false;
  }
  open_ = true;
  failed_ = false;
  return true;
}

bool ExportFile::Write(std::string_view bytes) {
  if (!open_ || failed_) return false;
  try {
    writer_.Write(bytes);
    return true;
  } catch (const std::runtime_error&) {
    failed_ = true;
    return false;
  }
}

ExportFile::Outcome ExportFile::Finish() {
  if (!open_ || failed_) {
    Abandon();
    return Outcome::kFailed;
  }
  open_ = false;
  try {
    writer_.Close();
    return Outcome::kPlaced;
  } catch (const std::runtime_error&) {
    // The last error is read before Abandon, whose own calls may change it; an existing name gives
    // kNameTaken, any other close error kFailed.
    const bool taken = GetLastError() == kErrorAlreadyExists;
    writer_.Abandon();
    return taken ? Outcome::kNameTaken : Outcome::kFailed;
  }
}

void ExportFile::Abandon() {
  writer_.Abandon();
  open_ = false;
  failed_ = false;
}

}  // namespace quorvane
