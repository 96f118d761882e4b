// The plain-text writers: each entry a dated header line and its stored
// plain text, in one file or one file per day.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "export/export_file.h"
#include "export/export_names.h"
#include "export/export_reading.h"
#include "export/export_run.h"
#include "export/export_writing.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectTexts("SELECT date, text FROM logs");
constexpr StoredLiteral kDayCondition(" WHERE DATE(date) = ?");
constexpr StoredLiteral kOrderByDate(" ORDER BY date ASC;");

std::string EntryBlock(const YmdDateTime& date, std::string_view text) {
  std::string block = "--- " + NormalisedDateTimeText(date) + " ---\n";
  block += text;
  block += "\n\n";
  return block;
}

}  // namespace

void ExportTextOneFile(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsText}\n");
  const std::optional<ExportNames> names = PrepareOneFile(run, "txt");
  if (!names) return;
  const std::string path = names->OneFile("txt");

  // Opened with the first entry to write, so that no entry means no file.
  OneExportFile out(run, "- [${Fail}] ${WriteError}\n");
  {
    SqlStatement select(database.db(), RangeStatement(run, DecodeLiteral(kSelectTexts)));
    if (ReadyToRead(run, select, select.ok() && settings.range.Bind(select))) {
      while (!out.write_failed() && !run.Cancelled() && NextRow(run, select) == RowStep::kRow) {
        const std::optional<std::string_view> stored_date = ColumnText(select.get(), 0);
        const std::optional<std::string_view> text = ColumnText(select.get(), 1);
        if (!stored_date || !text) continue;
        const YmdDateTime date = ParseYmdDateTime(*stored_date);
        if (!date.valid) {
          run.Line("  - [${Fail}] ${InvalidDate} <" + std::string(*stored_date) + ">\n");
          continue;
        }
        if (text->empty()) continue;
        const std::string shown = NormalisedDateTimeText(date);
        if (settings.filter.Excludes(*text)) {
          ++run.excluded;
          run.Line("  * [${Exclude}] <" + shown + ">\n");
          continue;
        }
        // A file that does not open costs this entry; the next one tries again.
        if (!out.file().is_open() && !out.file().Open(path)) {
          ++run.failed;
          run.Line("  - [${Fail}] <" + shown + ">\n");
          continue;
        }
        out.WriteEntry(EntryBlock(date, *text), shown);
      }
    }
  }
  out.Finish("");
}

namespace {

// (stored date, text) of the kept entries of one day; nothing when the
// reading failed.
using DayTexts = std::vector<std::pair<std::string, std::string>>;

std::optional<DayTexts> ReadDayTexts(ExportRun& run, sqlite3* db, const std::string& day) {
  SqlStatement select(
      db, DecodeLiteral(kSelectTexts) + DecodeLiteral(kDayCondition) + DecodeLiteral(kOrderByDate));
  if (!ReadyToRead(run, select, select.ok() && select.BindText(1, day))) return std::nullopt;
  DayTexts texts;
  while (!run.Cancelled()) {
    const RowStep step = NextRow(run, select);
    if (step == RowStep::kFailed) return std::nullopt;
    if (step == RowStep::kDone) break;
    const std::optional<std::string_view> stored_date = ColumnText(select.get(), 0);
    const std::optional<std::string_view> text = ColumnText(select.get(), 1);
    if (!stored_date || !text || text->empty()) continue;
    if (run.settings().filter.Excludes(*text)) {
      ++run.excluded;
      run.Line("  * [${Exclude}] <" + std::string(*stored_date) + ">\n");
      continue;
    }
    texts.emplace_back(*stored_date, *text);
  }
  return texts;
}

void WriteDayTextFile(ExportRun& run, const std::string& path, const std::string& name,
                      const DayTexts& texts) {
  DayExportFile file(run, name);
  if (!file.Open(path, "")) return;
  for (const auto& [stored_date, text] : texts) {
    if (run.Cancelled()) break;
    const YmdDateTime date = ParseYmdDateTime(stored_date);
    if (!date.valid) {
      run.Line("  - [${Fail}] ${InvalidDate} <" + stored_date + ">\n");
      continue;
    }
    if (!file.WriteEntry(EntryBlock(date, text), stored_date)) return;
  }
  file.Finish("");
}

}  // namespace

void ExportTextPerDay(ExportRun& run) {
  ExportDatabase database(run);
  if (database.db() == nullptr) return;
  const ExportSettings& settings = run.settings();
  run.Line("---------- ${StartAsText}\n");
  const ExportNames names{settings.output_folder, StampText(LocalDateTimeNow())};
  const std::string base = names.BaseFolder();
  if (!MakeOutputFolder(run, base)) return;
  const auto days = ListDays(run, database.db());
  for (const std::string& day : days.value_or(std::vector<std::string>{})) {
    if (run.Cancelled()) break;
    const YmdDateTime date = ParseYmdDate(day);
    if (!date.valid) {
      run.Line("- [${Fail}] ${InvalidDate}\n\n");
      continue;
    }
    const std::string month = MonthText(date) + "/";
    if (!CreateDirectoriesLongPath(base + month, /*parent_only=*/false, nullptr)) {
      run.Line("- [${Fail}] ${IncorrectFolder} " + month + "\n");
      continue;
    }
    const std::string day_text = DayText(date);
    const std::string name = day_text + ".txt";
    const std::string path = base + month + name;
    if (ProbeName(path) != NameState::kMissing) {
      run.Line("- [${Fail}] " + name + "\n");
      continue;
    }
    run.Line("+ " + name + "\n");
    const auto texts = ReadDayTexts(run, database.db(), day_text);
    if (!texts) break;
    if (!texts->empty()) WriteDayTextFile(run, path, name, *texts);
    run.Line("\n");
  }
}

}  // namespace quorvane
