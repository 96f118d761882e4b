// A whole file as base64 text, for the page's images and attachments.
#ifndef VELMORA_COMMON_FILE_BASE64_H_
#define VELMORA_COMMON_FILE_BASE64_H_

#include <string>

#include "common/win_error.h"

namespace quorvane {

// 0 with the RFC 4648 text (with "=" padding) in `base64`; otherwise the
// code of ReadWholeFile (30 for a file that cannot be opened or is 4 GiB or
// more) and `base64` unchanged.
WinError ReadFileAsBase64(const std::string& path, std::string* base64);

}  // namespace quorvane

#endif  // VELMORA_COMMON_FILE_BASE64_H_
