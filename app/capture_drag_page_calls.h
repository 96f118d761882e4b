// The page callbacks of screen capture and drag and drop. Every text goes in
// as a JSON string literal, so a quote, a backslash or a line break in a file
// name, a tag or a mode reaches the page unchanged and cannot end the call.
#ifndef VELMORA_APP_CAPTURE_DRAG_PAGE_CALLS_H_
#define VELMORA_APP_CAPTURE_DRAG_PAGE_CALLS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "windows/drag_in.h"

namespace quorvane {

// "onAppGetDropFiles([paths], first, second, tag);"
std::string DropFilesScript(const DropFilesAnswer& answer);

// "onAppCaptureScreen(mode, width, height, { data: base64 }, null);"
std::string CaptureResultScript(std::string_view mode, std::uint64_t width, std::uint64_t height,
                                std::string_view base64);

// "onAppPreventCapture(mode);"
std::string PreventCaptureScript(std::string_view mode);

}  // namespace quorvane

#endif  // VELMORA_APP_CAPTURE_DRAG_PAGE_CALLS_H_
