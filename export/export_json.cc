// The JSON writers. The text is built by hand, piece by piece, so that the
// files keep their exact layout: the key order of each writer, the blank
// handling and the escaping of "/" as "\/" that readers of earlier exports
// may rely on.
#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "export/export_attachments.h"
#include "export/export_file.h"
#include "export/export_json_pieces.h"
#include "export/export_names.h"
#include "export/export_reading.h"
#include "export/export_run.h"
#include "export/export_writing.h"

namespace quorvane {
namespace {

// Nine columns in the order JsonEntryRow reads them by index, date at 0 through property at 8; the
// per-day query appends the day condition and the ordering to this same text.
constexpr StoredLiteral kSelectEntries(
    "SELECT date, modified, color, html, text, svg, image, attach, property FROM logs");
constexpr StoredLiteral kDayCondition(" WHERE DATE(date) = ?");
constexpr StoredLiteral kOrderByDate(" ORDER BY date ASC;");

// Builds one entry of the single-file layout: modified falls back to date, a NULL color becomes
// "", svg is always written (null when NULL), and property is always present, [] when the column
// gives nothing. Lists come as images, attachments, embeds, each only when present; the leading
// "\n" separates the entry from the "[" or "," before it.
std::string OneFileEntry(ExportRun& run, const JsonEntryRow& row, std::set<std::string>& guids) {
  std::string entry = "\n  {\n";
  entry += "    \"date\": " + JsonString(*row.date) + ",\n";
  entry += "    \"modified\": " + JsonString(row.modified.value_or(*row.date)) + ",\n";
  entry += "    \"color\": " + JsonString(row.color.value_or("")) + ",\n";
  entry += "    \"text\": " + JsonStringOrNull(row.text) + ",\n";
  entry += "    \"html\": " + JsonStringOrNull(row.html) + ",\n";
  entry += "    \"svg\": " + JsonStringOrNull(row.svg);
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

// Writes every entry of the range into one JSON array file, then copies the files whose guids the
// written entries named.
void ExportJsonOneFile(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsJson}\n");
  const std::optional<ExportNames> names = PrepareOneFile(run, "json");
  if (!names) return;
  const std::string path = names->OneFile("json");
  OneExportFile out(run, "  - [${Fail}] ${WriteError}\n");
  if (!out.file().Open(path) || !out.file().Write("[")) {
    run.Line("- [${Fail}] ${WriteError}\n\n");
    run.status = kExportWriteError;
    return;
  }

  std::set<std::string> guids;
  {
    SqlStatement select(database.db(), RangeStatement(run, DecodeLiteral(kSelectEntries)));
    if (ReadyToRead(run, select, select.ok() && settings.range.Bind(select))) {
      bool first = true;
      // Stops at the first failed write, on cancel, or when NextRow gives anything but a row; rows
      // without a date are skipped without a log line.
      while (!out.write_failed() && !run.Cancelled() && NextRow(run, select) == RowStep::kRow) {
        const JsonEntryRow row(select.get());
        if (!row.date) continue;
        const std::string date(*row.date);
        // An entry whose text the filter excludes is counted and logged but never written; an
        // entry with NULL text is never excluded.
        if (row.text && settings.filter.Excludes(*row.text)) {
          ++run.excluded;
          run.Line("  * [${Exclude}] <" + date + ">\n");
          continue;
        }
        // The comma goes before every written entry but the first, so skipped rows leave no stray
        // comma: rows A, excluded B, C give "[" + A + "," + C.
        const std::string entry = (first ? "" : ",") + OneFileEntry(run, row, guids);
        first = false;
        out.WriteEntry(entry, date);
      }
    }
  }
  // Attachments are copied only when Finish, given the closing "\n]", returns true.
  if (out.Finish("\n]")) ExportAttachments(run, database.db(), names->BaseFolder(), guids);
}

namespace {

// One kept entry of a day, its lists already built.
struct DayRecord {
  // date is always set, since rows with a NULL date are skipped before a record is made; the list
  // fields hold finished list text or nothing.
  std::string date;
  std::optional<std::string> modified, color, html, text, svg, property;
  std::optional<std::string> images, embeds, attachments;
};

// Copies the text, since row views live only until the next step while the records outlast the
// whole read.
std::optional<std::string> Copy(const std::optional<std::string_view>& text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The lists are built while reading, so their guids join the set even when the day file is later
// not written.
DayRecord MakeDayRecord(ExportRun& run, const JsonEntryRow& row, std::set<std::string>& guids) {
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

// Unlike OneFileEntry: color is null when NULL, svg and property are left out when absent, the
// lists come as images, embeds, attachments, and date is the normalised text passed in.
std::string DayEntry(ExportRun& run, const DayRecord& record, const std::string& date) {
  std::string entry = "\n  {\n";
  entry += "    \"date\": " + JsonString(date) + ",\n";
  entry += "    \"modified\": " + JsonString(record.modified.value_or(date)) + ",\n";
  entry += "    \"color\": " + JsonStringOrNull(View(record.color)) + ",\n";
  entry += "    \"text\": " + JsonStringOrNull(View(record.text)) + ",\n";
  entry += "    \"html\": " + JsonStringOrNull(View(record.html));
  if (record.svg) entry += ",\n    \"svg\": " + JsonString(*record.svg);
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
    const JsonEntryRow row(select.get());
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
  DayExportFile file(run, name);
  if (!file.Open(path, "[")) return;
  bool first = true;
  for (const DayRecord& record : records) {
    if (run.Cancelled()) break;
    // Each stored date is parsed again and rewritten by NormalisedDateTimeText; one that does not
    // parse is logged and left out, and first stays unchanged so the comma order holds.
    const YmdDateTime date = ParseYmdDateTime(record.date);
    if (!date.valid) {
      run.Line("  - [${Fail}] ${InvalidDate} <" + record.date + ">\n\n");
      continue;
    }
    const std::string entry =
        (first ? "" : ",") + DayEntry(run, record, NormalisedDateTimeText(date));
    first = false;
    if (!file.WriteEntry(entry, record.date)) return;
  }
  file.Finish("\n]");
}

}  // namespace

void ExportJsonPerDay(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsJson}\n");
  // One stamp of the current local time names the run's base folder; every month folder and the
  // data folder go under it.
  const ExportNames names{settings.output_folder, StampText(LocalDateTimeNow())};
  const std::string base = names.BaseFolder();
  if (!MakeOutputFolder(run, base)) return;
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
    // A day file whose name probes as anything but missing is logged as failed and skipped, so
    // nothing is overwritten.
    if (ProbeName(path) != NameState::kMissing) {
      run.Line("- [${Fail}] " + name + "\n");
      continue;
    }
    run.Line("+ " + name + "\n");
    // A failed read of one day stops every later day, while a day with no kept rows makes neither
    // a file nor a month folder.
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
  // Attachments are copied for the guids gathered from every day read, including days whose files
  // failed.
  ExportAttachments(run, database.db(), names.DataFolder(), guids);
}

}  // namespace quorvane
