// The pieces both JSON writers build an entry from: string values, the
// lists of file objects and the property objects, each as the exact text
// the export files hold.
#ifndef VELMORA_EXPORT_EXPORT_JSON_PIECES_H_
#define VELMORA_EXPORT_EXPORT_JSON_PIECES_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "export/export_run.h"

struct sqlite3_stmt;

namespace quorvane {

// One row of "SELECT date, modified, color, html, text, svg, image, attach,
// property FROM logs"; NULL columns are empty, texts live until the next step.
struct JsonEntryRow {
  explicit JsonEntryRow(sqlite3_stmt* row);

  std::optional<std::string_view> date, modified, color, html, text, svg, image, attach, property;
};

// "\"" + the escaped text + "\"": the text through UTF-16 (a stray byte
// becomes U+FFFD), with "/" written as "\/".
std::string JsonString(std::string_view text);
// JsonString, or null for a NULL column.
std::string JsonStringOrNull(const std::optional<std::string_view>& text);

// "    \"images\": [" + items + "\n    ]" (key "attachments" without a line
// feed after each item's brace) from the image or attach column; nothing
// unless the column holds a JSON array. The guids the items name join
// `guids`.
std::optional<std::string> ColumnFileList(const std::optional<std::string_view>& column,
                                          std::string_view key, bool line_after_brace,
                                          std::set<std::string>& guids);

// "    \"embeds\": [...]" of the files embedded in the HTML; nothing when
// there is none.
std::optional<std::string> EmbedList(ExportRun& run, const std::optional<std::string_view>& html,
                                     std::set<std::string>& guids);

// The property objects when the property column parses to a non-empty
// array (possibly empty text when no element has a "name").
std::optional<std::string> PropertyPiece(ExportRun& run,
                                         const std::optional<std::string_view>& column);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_JSON_PIECES_H_
