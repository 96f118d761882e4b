// The JSON writers. The text is built by hand, piece by piece, so that the
// files keep their exact layout: the key order of each writer, the blank
// handling and the escaping of "/" as "\/" that readers of earlier exports
// may rely on.
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/entry_html.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"
#include "core/sql_statement.h"
#include "export/export_attachments.h"
#include "export/export_file.h"
#include "export/export_names.h"
#include "export/export_reading.h"
#include "export/export_run.h"

namespace quorvane {
namespace {

using OrderedTree = nlohmann::ordered_json;

constexpr StoredLiteral kSelectEntries(
    "SELECT date, modified, color, html, text, svg, image, attach, property FROM logs");
constexpr StoredLiteral kDayCondition(" WHERE DATE(date) = ?");
constexpr StoredLiteral kOrderByDate(" ORDER BY date ASC;");
constexpr StoredLiteral kFilenameKey("filename");
constexpr StoredLiteral kGuidKey("guid");
constexpr StoredLiteral kNameKey("name");
constexpr StoredLiteral kValueKey("value");
constexpr StoredLiteral kNumbersKey("numbers");
constexpr StoredLiteral kExpressionKey("expression");

// One row of the entries statement; the texts live until the next step.
struct EntryRow {
  std::optional<std::string_view> date, modified, color, html, text, svg, image, attach, property;

  explicit EntryRow(sqlite3_stmt* row)
      : date(ColumnText(row, 0)),
        modified(ColumnText(row, 1)),
        color(ColumnText(row, 2)),
        html(ColumnText(row, 3)),
        text(ColumnText(row, 4)),
        svg(ColumnText(row, 5)),
        image(ColumnText(row, 6)),
        attach(ColumnText(row, 7)),
        property(ColumnText(row, 8)) {}
};

// The body of a JSON string: through UTF-16 (a stray byte becomes U+FFFD)
// and the wide escaper, which also writes "/" as "\/".
std::string J(std::string_view text) { return WideToUtf8(EscapeJsonW(Utf8ToWide(text))); }

std::string Quoted(std::string_view text) { return "\"" + J(text) + "\""; }

std::string QuotedOrNull(const std::optional<std::string_view>& text) {
  return text ? Quoted(*text) : "null";
}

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

// The property objects when the column parses to a non-empty array.
std::optional<std::string> PropertyPiece(ExportRun& run,
                                         const std::optional<std::string_view>& column) {
  if (!column) return std::nullopt;
  const std::optional<OrderedTree> parsed = ParseColumn<OrderedTree>(*column);
  if (!parsed || !parsed->is_array() || parsed->empty()) return std::nullopt;
  return PropertyObjects(run, *parsed);
}

// ---- One file ----

std::string OneFileEntry(ExportRun& run, const EntryRow& row, std::set<std::string>& guids) {
  std::string entry = "\n  {\n";
  entry += "    \"date\": " + Quoted(*row.date) + ",\n";
  entry += "    \"modified\": " + Quoted(row.modified.value_or(*row.date)) + ",\n";
  entry += "    \"color\": " + Quoted(row.color.value_or("")) + ",\n";
  entry += "    \"text\": " + QuotedOrNull(row.text) + ",\n";
  entry += "    \"html\": " + QuotedOrNull(row.html) + ",\n";
  entry += "    \"svg\": " + QuotedOrNull(row.svg);
  for (const auto& list :
       {ColumnFileList(row.image, "images", true, guids),
        ColumnFileList(row.attach, "attachments", false, guids), EmbedList(run, row.html, guids)}) {
    if (list) entry += ",\n" + *list;
  }
  if (const auto properties = PropertyPiece(run, row.property)) {
    entry += ",\n    \"property\": [\n" + *properties + "\n    ]\n";
  } else {
    entry += ",\n    \"property\": []\n";
  }
  entry += "  }";
  return entry;
}

}  // namespace

void ExportJsonOneFile(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsJson}\n");
  if (!CreateDirectoriesLongPath(settings.output_folder, /*parent_only=*/false, nullptr)) {
    run.Line("- [${Fail}] ${IncorrectFolder}\n\n");
    run.status = kExportWriteError;
    return;
  }
  const ExportNames names{settings.output_folder, StampText(LocalDateTimeNow())};
  const std::string path = names.OneFile("json");
  const NameState state = ProbeName(path);
  if (state == NameState::kTaken) {
    run.Line("- [${Fail}] ${AlreadyExists}\n\n");
    run.status = kExportExists;
    return;
  }
  ExportFile file;
  if (state == NameState::kUnknown || !file.Open(path) || !file.Write("[")) {
    run.Line("- [${Fail}] ${WriteError}\n\n");
    run.status = kExportWriteError;
    return;
  }

  std::set<std::string> guids;
  std::uint64_t written = 0;
  bool write_failed = false;
  {
    SqlStatement select(database.db(), RangeStatement(run, DecodeLiteral(kSelectEntries)));
    if (ReadyToRead(run, select, select.ok() && settings.range.Bind(select))) {
      bool first = true;
      while (!write_failed && !run.Cancelled() && NextRow(run, select) == RowStep::kRow) {
        const EntryRow row(select.get());
        if (!row.date) continue;
        const std::string date(*row.date);
        if (row.text && settings.filter.Excludes(*row.text)) {
          ++run.excluded;
          run.Line("  * [${Exclude}] <" + date + ">\n");
          continue;
        }
        const std::string entry = (first ? "" : ",") + OneFileEntry(run, row, guids);
        first = false;
        if (file.Write(entry)) {
          ++run.succeeded;
          ++written;
          run.Line("  + [${Succeed}] <" + date + ">\n");
        } else {
          ++run.failed;
          run.Line("  - [${Fail}] <" + date + ">\n");
          write_failed = true;
        }
      }
    }
  }

  // A file that cannot be completed is not placed: what it held counts as failed.
  bool placed = false;
  if (run.read_failed()) {
    file.Abandon();
  } else if (write_failed || !file.Write("\n]")) {
    file.Abandon();
    run.Line("  - [${Fail}] ${WriteError}\n");
    run.status = kExportWriteError;
  } else {
    switch (file.Finish()) {
      case ExportFile::Outcome::kPlaced:
        placed = true;
        break;
      case ExportFile::Outcome::kNameTaken:
        run.Line("- [${Fail}] ${AlreadyExists}\n\n");
        run.status = kExportExists;
        break;
      case ExportFile::Outcome::kFailed:
        run.Line("  - [${Fail}] ${WriteError}\n");
        run.status = kExportWriteError;
        break;
    }
  }
  if (!placed) CountAsFailed(run, written);
  run.Line("\n");
  if (placed) ExportAttachments(run, database.db(), names.BaseFolder(), guids);
}

namespace {

// ---- One file per day ----

// One kept entry of a day, its lists already built.
struct DayRecord {
  std::string date;
  std::optional<std::string> modified, color, html, text, svg, property;
  std::optional<std::string> images, embeds, attachments;
};

std::optional<std::string> Copy(const std::optional<std::string_view>& text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

DayRecord MakeDayRecord(ExportRun& run, const EntryRow& row, std::set<std::string>& guids) {
  DayRecord record;
  record.date = std::string(*row.date);
  record.modified = Copy(row.modified);
  record.color = Copy(row.color);
  record.html = Copy(row.html);
  record.text = Copy(row.text);
  record.svg = Copy(row.svg);
  record.property = Copy(row.property);
  record.images = ColumnFileList(row.image, "images", true, guids);
  record.embeds = EmbedList(run, row.html, guids);
  record.attachments = ColumnFileList(row.attach, "attachments", false, guids);
  return record;
}

std::optional<std::string_view> View(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

std::string DayEntry(ExportRun& run, const DayRecord& record, const std::string& date) {
  std::string entry = "\n  {\n";
  entry += "    \"date\": " + Quoted(date) + ",\n";
  entry += "    \"modified\": " + Quoted(record.modified.value_or(date)) + ",\n";
  entry += "    \"color\": " + QuotedOrNull(View(record.color)) + ",\n";
  entry += "    \"text\": " + QuotedOrNull(View(record.text)) + ",\n";
  entry += "    \"html\": " + QuotedOrNull(View(record.html));
  if (record.svg) entry += ",\n    \"svg\": " + Quoted(*record.svg);
  for (const auto* list : {&record.images, &record.embeds, &record.attachments}) {
    if (*list) entry += ",\n" + **list;
  }
  if (const auto properties = PropertyPiece(run, View(record.property))) {
    entry += ",\n    \"property\": [\n" + *properties + "\n    ]";
  }
  entry += "\n  }";
  return entry;
}

// Reads the kept entries of one day; nothing when the reading failed.
std::optional<std::vector<DayRecord>> ReadDay(ExportRun& run, sqlite3* db, const std::string& day,
                                              std::set<std::string>& guids) {
  SqlStatement select(db, DecodeLiteral(kSelectEntries) + DecodeLiteral(kDayCondition) +
                              DecodeLiteral(kOrderByDate));
  if (!ReadyToRead(run, select, select.ok() && select.BindText(1, day))) return std::nullopt;
  std::vector<DayRecord> records;
  while (!run.Cancelled()) {
    const RowStep step = NextRow(run, select);
    if (step == RowStep::kFailed) return std::nullopt;
    if (step == RowStep::kDone) break;
    const EntryRow row(select.get());
    if (!row.date) continue;
    if (row.text && run.settings().filter.Excludes(*row.text)) {
      ++run.excluded;
      run.Line("  * [${Exclude}] <" + std::string(*row.date) + ">\n");
      continue;
    }
    records.push_back(MakeDayRecord(run, row, guids));
  }
  return records;
}

// Writes one day's file; a file that cannot be completed is not placed and
// its entries count as failed.
void WriteDayFile(ExportRun& run, const std::string& path, const std::string& name,
                  const std::vector<DayRecord>& records) {
  ExportFile file;
  if (!file.Open(path) || !file.Write("[")) {
    ++run.failed;
    run.Line("  - [${Fail}] " + name + "\n");
    return;
  }
  std::uint64_t written = 0;
  bool first = true;
  for (const DayRecord& record : records) {
    if (run.Cancelled()) break;
    const YmdDateTime date = ParseYmdDateTime(record.date);
    if (!date.valid) {
      run.Line("  - [${Fail}] ${InvalidDate} <" + record.date + ">\n\n");
      continue;
    }
    const std::string entry =
        (first ? "" : ",") + DayEntry(run, record, NormalisedDateTimeText(date));
    first = false;
    if (!file.Write(entry)) {
      CountAsFailed(run, written);
      ++run.failed;
      run.Line("  - [${Fail}] " + name + "\n");
      return;
    }
    ++run.succeeded;
    ++written;
    run.Line("  + [${Succeed}] <" + record.date + ">\n");
  }
  const ExportFile::Outcome outcome =
      file.Write("\n]") ? file.Finish() : ExportFile::Outcome::kFailed;
  if (outcome == ExportFile::Outcome::kPlaced) return;
  CountAsFailed(run, written);
  run.Line(outcome == ExportFile::Outcome::kNameTaken ? "- [${Fail}] " + name + "\n"
                                                      : "  - [${Fail}] " + name + "\n");
}

}  // namespace

void ExportJsonPerDay(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsJson}\n");
  const ExportNames names{settings.output_folder, StampText(LocalDateTimeNow())};
  const std::string base = names.BaseFolder();
  if (!CreateDirectoriesLongPath(base, /*parent_only=*/false, nullptr)) {
    run.Line("- [${Fail}] ${IncorrectFolder}\n\n");
    run.status = kExportWriteError;
    return;
  }
  std::set<std::string> guids;
  const auto days = ListDays(run, database.db());
  for (const std::string& day : days.value_or(std::vector<std::string>{})) {
    if (run.Cancelled()) break;
    const YmdDateTime date = ParseYmdDate(day);
    if (!date.valid) {
      run.Line("- [${Fail}] ${InvalidDate}\n\n");
      continue;
    }
    const std::string month = MonthText(date) + "/";
    const std::string day_text = DayText(date);
    const std::string name = day_text + ".json";
    const std::string path = base + month + name;
    if (ProbeName(path) != NameState::kMissing) {
      run.Line("- [${Fail}] " + name + "\n");
      continue;
    }
    run.Line("+ " + name + "\n");
    const auto records = ReadDay(run, database.db(), day_text, guids);
    if (!records) break;
    if (records->empty()) continue;
    if (!CreateDirectoriesLongPath(base + month, /*parent_only=*/false, nullptr)) {
      run.Line("- [${Fail}] ${IncorrectFolder} " + month + "\n\n");
      continue;
    }
    WriteDayFile(run, path, name, *records);
    run.Line("\n");
  }
  run.Line("\n");
  ExportAttachments(run, database.db(), names.DataFolder(), guids);
}

}  // namespace quorvane
