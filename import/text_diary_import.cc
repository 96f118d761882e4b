/*
 * Imports text diaries into the import_logs table. Run loads the keyword colours, indexes
 * attachment references over every given file and keeps the files whose extension and name date
 * fit. It decodes each kept file's lines in its detected encoding and passes them as UTF-8 to a
 * TextEntrySplitter, which calls ImportEntry once per entry. ImportEntry erases the heading's date
 * and time, builds the text and html, records each image mention it can resolve and inserts one
 * row. After all files, ReplaceMentions rewrites the stored rows; a stop ends Run with true and
 * skips that pass.
 */
#include "import/text_diary_import.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_path.h"
#include "common/json_file.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/text_encoding.h"
#include "common/text_line_reader.h"
#include "content/keyword_color.h"
#include "content/text_date.h"
#include "core/sql_statement.h"
#include "import/import_log_writer.h"
#include "import/literal_replacer.h"
#include "import/text_diary_markup.h"

namespace quorvane {
namespace {

constexpr char16_t kStartLine[] = u"---------- ${StartAsText}\n";
// Rows are rewritten by rowid: import_logs has no index, and a look-up by
// guid would scan the table once per changed entry.
constexpr StoredLiteral kSelectRows("SELECT rowid, guid, text, html FROM import_logs;");
constexpr StoredLiteral kUpdateRow("UPDATE import_logs SET text = ?, html = ? WHERE rowid = ?;");

std::u16string FileNameW(const std::string& path) {
  return Utf8ToWide(FileNameFromPath(std::string_view(path)));
}

// Matches "." plus an extension at the end: "txt" fits "a.txt" but not "atxt", and an empty list
// fits nothing.
bool EndsWithExtension(const std::string& path, const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions) {
    if (EndsWith(path, "." + extension)) return true;
  }
  return false;
}

// Only a size of 0 read without error counts as empty; a missing file is not empty, so it is read,
// fails and is logged as a failure.
bool IsEmptyFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::file_size(path, error) == 0 && !error;
}

}  // namespace

// Members initialise in declaration order, so date_pattern_, time_pattern_ and regexes_ must be
// declared before the erasers built from them. Without an appearance both patterns are defaults.
TextDiaryImport::TextDiaryImport(const ImportChoices& choices,
                                 const std::optional<TextAppears>& appearance, sqlite3* db,
                                 const std::vector<std::string>& files, ImportContents& contents,
                                 ImportCounts& counts, OutputLineSink output,
                                 std::function<bool()> stop)
    : choices_(choices),
      date_pattern_(appearance ? appearance->date : AppearPattern{}),
      time_pattern_(appearance ? appearance->time : AppearPattern{}),
      db_(db),
      files_(files),
      contents_(contents),
      counts_(counts),
      output_(std::move(output)),
      stop_(std::move(stop)),
      path_dates_(choices.dominant),
      date_eraser_(date_pattern_, regexes_),
      time_eraser_(time_pattern_, regexes_) {}

bool TextDiaryImport::Run() {
  output_(kStartLine);
  // A list that cannot be read or parsed stays null: every entry then takes
  // the default colour.
  LoadJsonFile(choices_.keyword_color_path, &keyword_colors_);
  // References are indexed over all files, not only the candidates, so a diary may mention any of
  // them.
  references_.emplace(files_, choices_.diary_extensions, choices_.dominant, stop_);
  std::vector<std::string> candidates;
  for (const std::string& path : files_) {
    if (stop_()) return true;
    if (IsCandidate(path)) candidates.push_back(path);
  }
  for (const std::string& path : candidates) {
    if (stop_()) return true;
    ImportFile(path);
  }
  if (stop_()) return true;
  // The rewrite comes last because mentions are collected while rows are inserted; only its
  // database failures make Run return false.
  return ReplaceMentions();
}

bool TextDiaryImport::IsCandidate(const std::string& path) const {
  // A file whose name gives no date is skipped while a dominant name form is in use. .json and .js
  // never pass, even when listed: with {"txt", "json"}, notes.json fails.
  if (!EndsWithExtension(path, choices_.diary_extensions)) return false;
  if (choices_.dominant.ok && !path_dates_.Read(path).valid) return false;
  return !EndsWith(path, ".json") && !EndsWith(path, ".js");
}

void TextDiaryImport::ImportFile(const std::string& path) {
  TextEntrySplitter splitter(path, date_pattern_, time_pattern_);
  const TextEntryConsumer consumer = [this](const TextEntry& entry, const std::string& file) {
    return ImportEntry(entry, file);
  };
  output_(u"+ " + FileNameW(path) + u"\n");
  bool read = true;
  // An empty file is not read, but Finish still runs. A false from the callback, on a stop or from
  // the splitter, ends the reading.
  if (!IsEmptyFile(path)) {
    try {
      read = ReadTextFileLines(path, DetectFileEncoding(path), [&](const std::u16string& line) {
        return !stop_() && SplitEntriesStep(splitter, WideToUtf8(line), regexes_, consumer);
      });
    } catch (const std::exception&) {
      // The file could not be opened or read for its encoding.
      read = false;
    }
  }
  // A stop skips Finish, so the entry in progress is dropped. A failed read still finishes, so the
  // entries read before the failure are imported.
  if (stop_()) return;
  if (!read) output_(u"  - [${Fail}] " + FileNameW(path) + u"\n");
  splitter.Finish(consumer);
  output_(u"\n");
}

EntryDateParts TextDiaryImport::DateOf(const TextEntry& entry, const std::string& path) const {
  // Starts from the fallback date. A heading date wins. The name date is used only when there is
  // no heading date and a dominant form is in use, so an unparsable heading keeps the fallback.
  // Negative time parts from the name become 0.
  EntryDateParts parts{choices_.fallback_year, choices_.fallback_month, choices_.fallback_day};
  const PathDate from_path = path_dates_.Read(path);
  if (entry.dateText) {
    if (const TextDate date = ParseDateFromText(Utf8ToWide(*entry.dateText)); date.found) {
      TakeTextDay(date, choices_, &parts);
    }
  } else if (choices_.dominant.ok && from_path.valid) {
    TakePathDay(from_path, &parts);
  }
  if (entry.timeText) {
    if (const TextTime time = ParseTimeFromText(Utf8ToWide(*entry.timeText)); time.found) {
      parts.hour = time.hour;
      parts.minute = time.minute;
      parts.second = time.second;
    }
  } else if (from_path.valid) {
    parts.hour = std::max(from_path.hour, 0);
    parts.minute = std::max(from_path.minute, 0);
    parts.second = std::max(from_path.second, 0);
  }
  return parts;
}

bool TextDiaryImport::IsImage(const PathRecord& record) const {
  return EndsWithExtension(StripLongPathPrefix(record.fullPath), choices_.image_extensions);
}

bool TextDiaryImport::ImportEntry(const TextEntry& entry, const std::string& path) {
  // Only this early false ends the reading; later stops return true and leave the article
  // unwritten.
  if (stop_()) return false;
  // Without name dates, an entry with neither a date nor a time heading is skipped.
  if (!choices_.dominant.ok && !entry.dateText && !entry.timeText) return true;
  Article article;
  article.date = FormatEntryDate(DateOf(entry, path));
  article.modified = article.date;

  // Gives the heading's index within the entry: firstLine 3 and headingLine 4 give 1. With no
  // heading the index equals lines.size(), which no line reaches.
  const std::size_t heading = entry.headingLine >= 0
                                  ? static_cast<std::size_t>(entry.headingLine - entry.firstLine)
                                  : entry.lines.size();
  for (std::size_t u = 0; u < entry.lines.size(); ++u) {
    if (stop_()) return true;
    std::string line = entry.lines[u];
    if (u == heading) {
      date_eraser_.Erase(line);
      time_eraser_.Erase(line);
      if (line.empty()) continue;
    }
    for (AttachmentReference& reference : references_->Scan(line, stop_)) {
      const PathRecord& record = references_->records()[reference.record];
      // Only references to image files that contents_ resolves are recorded. Each keeps its line
      // and offsets for the separator analysis.
      if (!IsImage(record)) continue;
      const std::optional<ContentRef> content = contents_.Resolve(record);
      if (!content) continue;
      article.images.push_back({record.fileName, record.extension, content->guid});
      mentions_.push_back({content->guid,
                           record.fileName,
                           std::move(reference.text),
                           {line, reference.start, reference.end}});
    }
    article.text += line;
    article.html += TextLineToHtml(line);
    if (u + 1 != entry.lines.size()) {
      article.text += '\n';
      article.html += "<br />";
    }
  }
  if (stop_()) return true;
  article.color = ComputeKeywordColor(article.text, keyword_colors_);
  const bool written = InsertImportLog(db_, article, choices_.owner, stop_);
  ++(written ? counts_.succeeded : counts_.failed);
  output_((written ? u"  + [${Succeed}] <" : u"  - [${Fail}] <") + Utf8ToWide(article.date) +
          u">\n");
  return true;
}

bool TextDiaryImport::ReplaceMentions() {
  if (mentions_.empty()) return true;
  std::vector<ImportReferenceRecord> places;
  places.reserve(mentions_.size());
  for (const Mention& mention : mentions_) places.push_back(mention.where);
  // Finds the marks common around all recorded mentions. Each mention's marks and text form the
  // literal to replace.
  const SeparatorResult marks = AnalyzeSeparatorsImport(places, stop_, kSeparatorWindow);

  // The plain text loses each mention with its marks; the html, where the
  // same text stands escaped, gets the picture instead.
  LiteralReplacer text_rewrite;
  LiteralReplacer html_rewrite;
  for (const Mention& mention : mentions_) {
    if (stop_()) return true;
    const std::string written = marks.left + mention.text + marks.right;
    text_rewrite.Add(written, "");
    html_rewrite.Add(TextLineToHtml(written), ImageElement(mention.fileName, mention.guid));
  }

  text_rewrite.Build();
  html_rewrite.Build();

  SqlStatement select(db_, DecodeLiteral(kSelectRows));
  SqlStatement update(db_, DecodeLiteral(kUpdateRow));
  if (!select.ok() || !update.ok()) return false;
  int code = SQLITE_DONE;
  // Every row of import_logs is scanned, not only this import's. Rows without a guid, or left
  // unchanged by both rewrites, are not written.
  while (!stop_() && (code = select.Step()) == SQLITE_ROW) {
    if (!ColumnText(select.get(), 1)) continue;  // no guid
    const std::string_view text = ColumnText(select.get(), 2).value_or("");
    const std::string_view html = ColumnText(select.get(), 3).value_or("");
    std::string new_text = text_rewrite.Replace(text);
    std::string new_html = html_rewrite.Replace(html);
    if (new_text == text && new_html == html) continue;
    sqlite3_reset(update.get());
    update.BindText(1, new_text);
    update.BindText(2, new_html);
    update.BindInt64(3, sqlite3_column_int64(select.get(), 0));
    if (update.Step() != SQLITE_DONE) return false;
  }
  // Returns true on a stop or a full scan, and false when the scan ends with an error.
  return stop_() || code == SQLITE_DONE;
}

}  // namespace quorvane
