/*
 * Reads JSON text through the file-or-archive loader and writes values back pretty-printed,
 * bounding nesting on both sides without recursing. The load counts bracket depth in the raw text
 * before parsing, and the save walks the tree with an explicit stack before dumping. Both checks
 * count arrays and objects against kValueTreeMaxDepth in the same way.
 */
#include "common/json_file.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>
#include <vector>

#include "common/safe_save.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"

namespace quorvane {
namespace {

// The parser and the writer recurse once per level: measure first, without
// recursion of our own.
bool TextNestsTooDeep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash skips the escaped character, so an escaped quote does not end the string, and
      // brackets inside strings never count.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kValueTreeMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool TreeNestsTooDeep(const ValueTree& root) {
  std::vector<std::pair<const ValueTree*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    // Scalars are skipped before the depth test, so only arrays and objects count: a root array
    // holding one array reaches depth 2.
    if (!node->is_structured()) continue;
    if (depth > kValueTreeMaxDepth) return true;
    for (const ValueTree& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

}  // namespace

bool LoadJsonFile(const std::string& path, ValueTree* value) {
  *value = nullptr;
  std::u16string text;
  if (LoadTextFromFileOrArchive(path, &text) != kErrorSuccess) return false;
  const std::string utf8 = WideToUtf8(text);
  if (TextNestsTooDeep(utf8)) return false;
  ValueTree parsed = ValueTree::parse(utf8, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return false;
  *value = std::move(parsed);
  return true;
}

WinError SaveJsonFile(const std::string& path, const ValueTree& value, bool use_backup) {
  std::string utf8;
  try {
    if (TreeNestsTooDeep(value)) return kErrorBadFormat;
    utf8 = value.dump(2, ' ', false, ValueTree::error_handler_t::replace);
  } catch (const std::exception&) {
    return kErrorBadFormat;
  }
  // Written with invalid UTF-8 replaced and every control character
  // escaped: no NUL, nothing to convert.
  return SaveUtf8TextWithBackup(path, utf8, use_backup);
}

}  // namespace quorvane
