#include "export/export_json_pieces.h"

#include <nlohmann/json.hpp>

#include "common/entry_html.h"
#include "common/file_path.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

using OrderedTree = nlohmann::ordered_json;

constexpr StoredLiteral kFilenameKey("filename");
constexpr StoredLiteral kGuidKey("guid");
constexpr StoredLiteral kNameKey("name");
constexpr StoredLiteral kValueKey("value");
constexpr StoredLiteral kNumbersKey("numbers");
constexpr StoredLiteral kExpressionKey("expression");

// The body of a JSON string: through UTF-16 (a stray byte becomes U+FFFD)
// and the wide escaper, which also writes "/" as "\/".
std::string J(std::string_view text) { return WideToUtf8(EscapeJsonW(Utf8ToWide(text))); }

// Strict JSON with the value-tree depth limit; nothing when it does not parse.
template <typename Tree>
std::optional<Tree> ParseColumn(std::string_view text) {
  struct TooDeep {};
  try {
    return Tree::parse(text, [](int depth, typename Tree::parse_event_t, Tree&) {
      if (depth > kValueTreeMaxDepth) throw TooDeep();
      return true;
    });
  } catch (...) {
    return std::nullopt;
  }
}

// One list of file objects ("images", "attachments", "embeds"), written as
// "    \"key\": [" + items + "\n    ]", and the guids it names.
class FileList {
 public:
  // Images and embeds open an item with a line feed after the brace,
  // attachments without one.
  FileList(std::string_view key, bool line_after_brace)
      : text_("    \"" + std::string(key) + "\": ["),
        opening_(line_after_brace ? "\n      {\n" : "\n      {") {}

  void Add(std::string_view filename, std::string_view guid, std::set<std::string>& guids) {
    if (items_++ > 0) text_ += ",";
    text_ += opening_;
    text_ += "        \"filename\": \"" + J(filename) + "\",\n";
    text_ += "        \"extension\": \"" + J(FileExtensionFromPath(filename)) + "\",\n";
    text_ += "        \"guid\": \"" + J(guid) + "\"\n";
    text_ += "      }";
    guids.emplace(guid);
  }

  std::string Finish() { return text_ + "\n    ]"; }
  int items() const { return items_; }

 private:
  std::string text_;
  const char* opening_;
  int items_ = 0;
};

}  // namespace

std::string JsonString(std::string_view text) { return "\"" + J(text) + "\""; }

std::string JsonStringOrNull(const std::optional<std::string_view>& text) {
  return text ? JsonString(*text) : "null";
}

JsonEntryRow::JsonEntryRow(sqlite3_stmt* row)
    : date(ColumnText(row, 0)),
      modified(ColumnText(row, 1)),
      color(ColumnText(row, 2)),
      html(ColumnText(row, 3)),
      text(ColumnText(row, 4)),
      svg(ColumnText(row, 5)),
      image(ColumnText(row, 6)),
      attach(ColumnText(row, 7)),
      property(ColumnText(row, 8)) {}

// The list of the image or attach column; nothing unless the column holds a
// JSON array. Elements without non-empty string "filename" and "guid" are
// left out.
std::optional<std::string> ColumnFileList(const std::optional<std::string_view>& column,
                                          std::string_view key, bool line_after_brace,
                                          std::set<std::string>& guids) {
  if (!column) return std::nullopt;
  const std::optional<ValueTree> parsed = ParseColumn<ValueTree>(*column);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  static const std::string filename_key = DecodeLiteral(kFilenameKey);
  static const std::string guid_key = DecodeLiteral(kGuidKey);
  FileList list(key, line_after_brace);
  for (const ValueTree& element : *parsed) {
    if (!element.is_object()) continue;
    const auto filename = element.find(filename_key);
    const auto guid = element.find(guid_key);
    if (filename == element.end() || guid == element.end() || !filename->is_string() ||
        !guid->is_string()) {
      continue;
    }
    const auto& filename_text = filename->get_ref<const std::string&>();
    const auto& guid_text = guid->get_ref<const std::string&>();
    if (filename_text.empty() || guid_text.empty()) continue;
    list.Add(filename_text, guid_text, guids);
  }
  return list.Finish();
}

// The files embedded in the HTML (div elements with data-filename and
// data-embed-file-guid); nothing when there is none.
std::optional<std::string> EmbedList(ExportRun& run, const std::optional<std::string_view>& html,
                                     std::set<std::string>& guids) {
  if (!html) return std::nullopt;
  FileList list("embeds", /*line_after_brace=*/true);
  for (const auto& [filename, guid] :
       ExtractTagAttributePairs(*html, "div", "data-filename", "data-embed-file-guid",
                                [&] { return run.Cancelled(); })) {
    list.Add(filename, guid, guids);
  }
  if (list.items() == 0) return std::nullopt;
  return list.Finish();
}

namespace {

// The property objects of a stored property array: each object with a
// "name", its stored values written compactly by the JSON library, keys in
// their stored order. Empty when the array holds no such object.
std::string PropertyObjects(ExportRun& run, const OrderedTree& array) {
  static const std::string name_key = DecodeLiteral(kNameKey);
  static const std::string optional_keys[] = {DecodeLiteral(kValueKey), DecodeLiteral(kNumbersKey),
                                              DecodeLiteral(kExpressionKey)};
  std::string text;
  bool first = true;
  for (const OrderedTree& element : array) {
    if (run.Cancelled()) break;
    if (!element.is_object() || !element.contains(name_key)) continue;
    if (!first) text += ",\n";
    first = false;
    text += "      {\n        \"name\": " + element.at(name_key).dump();
    for (const std::string& key : optional_keys) {
      if (const auto it = element.find(key); it != element.end()) {
        text += ",\n        \"" + key + "\": " + it->dump();
      }
    }
    text += "\n      }";
  }
  return text;
}

}  // namespace

// The property objects when the column parses to a non-empty array.
std::optional<std::string> PropertyPiece(ExportRun& run,
                                         const std::optional<std::string_view>& column) {
  if (!column) return std::nullopt;
  const std::optional<OrderedTree> parsed = ParseColumn<OrderedTree>(*column);
  if (!parsed || !parsed->is_array() || parsed->empty()) return std::nullopt;
  return PropertyObjects(run, *parsed);
}

}  // namespace quorvane
