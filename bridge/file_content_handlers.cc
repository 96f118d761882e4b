#include "bridge/file_content_handlers.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/script_json_text.h"
#include "bridge/value_tree_conversion.h"
#include "common/case_fold.h"
#include "common/encoded_text_writer.h"
#include "common/file_base64.h"
#include "common/file_system.h"
#include "common/json_file.h"
#include "common/md5.h"
#include "common/safe_save.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"

namespace quorvane {
namespace {

// Paths are the page's texts, used unchanged.
std::string PathArgument(const AppCall& call) { return WideToUtf8(call.String(0)); }

PageValue ResultCode(WinError code) { return PageValue::Int(static_cast<std::int32_t>(code)); }

}  // namespace

PageValue LoadTextHandler(AppCall& call) {
  std::u16string text;
  if (LoadTextFromFileOrArchive(PathArgument(call), &text) != kErrorSuccess) return PageValue::Null();
  return PageValue::String(std::move(text));
}

PageValue LoadCSSHandler(AppCall& call) {
  std::u16string text;
  if (LoadTextFromFileOrArchive(PathArgument(call), &text) != kErrorSuccess) return {};
  return PageValue::String(std::move(text));
}

PageValue LoadJsonHandler(AppCall& call) {
  ValueTree value;
  if (!LoadJsonFile(PathArgument(call), &value)) return PageValue::Null();
  return ValueTreeToPageValue(value);
}

// A negative limit reads the whole file, as -1 does.
PageValue LoadTextBytesHandler(AppCall& call) {
  const std::int32_t limit = call.Int(1);
  std::u16string text;
  const std::uint64_t bytes = limit < 0 ? kReadWholeFile : static_cast<std::uint64_t>(limit);
  if (LoadTextFile(PathArgument(call), &text, bytes) != kErrorSuccess) return PageValue::Null();
  return PageValue::String(std::move(text));
}

PageValue GetFileBase64Handler(AppCall& call) {
  std::string base64;
  if (ReadFileAsBase64(PathArgument(call), &base64) != kErrorSuccess) return {};
  return PageValue::StringUtf8(base64);
}

PageValue GetMD5Handler(AppCall& call) {
  Md5 md5;
  const char* digest = md5.DigestFile(PathArgument(call));
  return PageValue::StringUtf8(digest != nullptr ? digest : "");
}

PageValue SaveTextHandler(AppCall& call) {
  return ResultCode(SaveTextWithBackup(PathArgument(call), call.String(1), call.Bool(2)));
}

// The file text is made straight from the engine's copy of the value. A
// value that could not be copied whole (it holds itself, nests too deep, is
// too large, has a key that cannot be carried) is not written: a file with
// parts silently missing would pass for the page's data.
PageValue SaveJsonHandler(AppCall& call) {
  std::string json;
  if (!ReadScriptJsonText(*(*call.script_arguments)[1], &json)) return ResultCode(kErrorBadFormat);
  return ResultCode(SaveUtf8TextWithBackup(PathArgument(call), json, call.Bool(2)));
}

PageValue SaveTextWithEncodeHandler(AppCall& call) {
  const std::string path = PathArgument(call);
  const std::u16string& text = call.String(1);
  const std::u16string& encoding = call.String(2);
  const bool bom = call.Bool(3);
  if (EqualsIgnoreCaseW(encoding, u"UTF-8")) return PageValue::Bool(SaveTextUtf8(path, text, bom));
  if (EqualsIgnoreCaseW(encoding, u"UTF-16LE")) return PageValue::Bool(SaveTextUtf16LE(path, text, bom));
  if (EqualsIgnoreCaseW(encoding, u"UTF-16BE")) return PageValue::Bool(SaveTextUtf16BE(path, text, bom));
  return PageValue::Bool(SaveTextShiftJis(path, text));
}

PageValue SaveBase64ImageHandler(AppCall& call) {
  return ResultCode(SaveBase64Image(PathArgument(call), call.Utf8(1)));
}

}  // namespace quorvane
