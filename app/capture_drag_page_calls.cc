#include "app/capture_drag_page_calls.h"

#include <nlohmann/json.hpp>

#include "host/page_call.h"

namespace quorvane {
namespace {

// Invalid UTF-8 (a file name in another encoding) becomes U+FFFD.
std::string Literal(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string DropFilesScript(const DropFilesAnswer& answer) {
  return "onAppGetDropFiles(" + Literal(answer.paths) + ", " + std::to_string(answer.first) + ", " +
         std::to_string(answer.second) + ", " + Literal(answer.tag) + ");";
}

std::string CaptureResultScript(std::string_view mode, std::uint64_t width, std::uint64_t height,
                                std::string_view base64) {
  std::string script = "onAppCaptureScreen(" + Literal(std::string(mode)) + ", " +
                       std::to_string(width) + ", " + std::to_string(height) + ", { data: \"";
  script.reserve(script.size() + base64.size() + 16);
  script += base64;  // the base64 alphabet needs no escaping
  script += "\" }, null);";
  return script;
}

std::string PreventCaptureScript(std::string_view mode) {
  return PageCall("onAppPreventCapture").String(mode).Script();
}

}  // namespace quorvane
