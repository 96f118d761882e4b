/*
 * Reads a whole file with ReadWholeFile and encodes the bytes with Base64Encode, writing the
 * output only when both steps succeed.
 */
#include "common/file_base64.h"

#include <cstdint>
#include <vector>

#include "common/base64.h"
#include "common/file_system.h"

namespace quorvane {

WinError ReadFileAsBase64(const std::string& path, std::string* base64) {
  std::vector<std::uint8_t> bytes;
  const WinError status = ReadWholeFile(path, &bytes);
  if (status != kErrorSuccess) return status;
  std::string encoded;
  // An encoding failure is reported as a read fault, and the caller's string is not touched.
  if (!Base64Encode(bytes, encoded)) return kErrorReadFault;
  *base64 = std::move(encoded);
  return kErrorSuccess;
}

}  // namespace quorvane
