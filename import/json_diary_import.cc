/*
 * Imports the picked JSON diary files one entry at a time. Run writes a start line, loads the
 * keyword colours and builds path records for every listed file, then picks the candidate files.
 * For each file it hands ImportItem to LoadArticleJsonItems as the per-item callback. ImportItem
 * gives the entry a full date, a colour and html with active content removed. It then swaps image,
 * attachment and embed identifiers for stored content identifiers via records_ and contents_,
 * writes the row and updates counts_. stop_ is checked at every loop, and a false return from
 * ImportItem ends the reading of its file.
 */
#include "import/json_diary_import.h"

#include <utility>

#include "common/entry_html.h"
#include "common/file_path.h"
#include "common/json_file.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "content/civil_date.h"
#include "content/keyword_color.h"
#include "core/diary_schema.h"
#include "import/article_from_json.h"
#include "import/article_json_reader.h"
#include "import/imported_html.h"

namespace quorvane {
namespace {

// Written once at the very start of Run, before any file line.
constexpr char16_t kStartLine[] = u"---------- ${StartAsJson}\n";

bool IsJsonDiaryName(const std::string& path) {
  // IsCandidate asks for this on top of a matching diary extension, so a path needs both to be
  // imported.
  return EndsWith(path, ".json") || EndsWith(path, ".js");
}

std::string TwoDigits(int value) {
  // Pads only 0 to 9: 7 gives "07", 12 gives "12", and -1 stays "-1".
  return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
}

// "." + what follows the name's last ".", when that is not its last character.
std::string ExtensionPart(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  // "photo.jpg" gives ".jpg", "a.tar.gz" gives ".gz", while "name." and "noext" give "".
  if (dot == std::string::npos || dot + 1 == file_name.size()) return {};
  return file_name.substr(dot);
}

std::u16string FileNameW(const std::string& path) {
  return Utf8ToWide(FileNameFromPath(std::string_view(path)));
}

}  // namespace

void TakeTextDay(const TextDate& date, const ImportChoices& choices, EntryDateParts* parts) {
  parts->year = date.year;
  parts->month = date.month;
  parts->day = date.day;
  // Only a day that can be a month is exchanged: 25 April stays 25 April.
  if (choices.swap_month_day && IsCalendarValid(date.year, date.day, date.month)) {
    std::swap(parts->month, parts->day);
  }
}

void TakePathDay(const PathDate& from_path, EntryDateParts* parts) {
  // A part of 0 means the path lacks it, so the fallback or earlier value stays.
  if (from_path.year != 0) parts->year = from_path.year;
  if (from_path.month != 0) parts->month = from_path.month;
  if (from_path.day != 0) parts->day = from_path.day;
}

EntryDateParts ResolveEntryDate(const std::string& date_text, const std::string& file_path,
                                const PathDateReader& path_dates, const ImportChoices& choices) {
  // The fallbacks are the starting point, and the time parts start at 0.
  EntryDateParts parts{choices.fallback_year, choices.fallback_month, choices.fallback_day};
  const std::u16string text = Utf8ToWide(date_text);
  const PathDate from_path = path_dates.Read(file_path);
  // A date in the text wins. The path's date is taken only when the dominant pattern is ok and the
  // path reads as valid.
  if (const TextDate date = ParseDateFromText(text); date.found) {
    TakeTextDay(date, choices, &parts);
  } else if (choices.dominant.ok && from_path.valid) {
    TakePathDay(from_path, &parts);
  }
  if (const TextTime time = ParseTimeFromText(text); time.found) {
    parts.hour = time.hour;
    parts.minute = time.minute;
    parts.second = time.second;
  } else if (from_path.valid) {
    parts.hour = from_path.hour;
    parts.minute = from_path.minute;
    parts.second = from_path.second;
  }
  // A time part of -1 becomes 0. A year, month or day of -1 is left as it is, so ImportItem can
  // skip the entry.
  for (int* part : {&parts.hour, &parts.minute, &parts.second}) {
    if (*part == -1) *part = 0;
  }
  return parts;
}

std::string FormatEntryDate(const EntryDateParts& parts) {
  // For example, {2024, 3, 4, 9, 5, 0} gives "2024-03-04 09:05:00".
  return std::to_string(parts.year) + "-" + TwoDigits(parts.month) + "-" + TwoDigits(parts.day) +
         " " + TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" +
         TwoDigits(parts.second);
}

// choices_, files_, contents_ and counts_ are stored as references, so the caller must keep them
// alive until Run returns.
JsonDiaryImport::JsonDiaryImport(const ImportChoices& choices, sqlite3* db,
                                 const std::vector<std::string>& files, ImportContents& contents,
                                 ImportCounts& counts, OutputLineSink output,
                                 std::function<bool()> stop, const std::atomic<bool>* cancel)
    : choices_(choices),
      db_(db),
      files_(files),
      contents_(contents),
      counts_(counts),
      output_(std::move(output)),
      stop_(std::move(stop)),
      cancel_(cancel),
      path_dates_(choices.dominant) {}

void JsonDiaryImport::Run() {
  output_(kStartLine);
  // A list that cannot be read or parsed stays null: every entry then takes
  // the default colour.
  LoadJsonFile(choices_.keyword_color_path, &keyword_colors_);
  // Records come from every listed file, not just candidates, so images and attachments stored in
  // other files can still be found.
  records_ = BuildPathRecords(files_, stop_);
  std::vector<std::string> candidates;
  for (const std::string& path : files_) {
    if (stop_()) return;
    if (IsCandidate(path)) candidates.push_back(path);
  }
  for (const std::string& path : candidates) {
    if (stop_()) return;
    ImportFile(path);
  }
}

bool JsonDiaryImport::IsCandidate(const std::string& path) const {
  bool diary = false;
  for (const std::string& extension : choices_.diary_extensions) {
    if (EndsWith(path, "." + extension)) {
      diary = true;
      break;
    }
  }
  if (!diary) return false;
  // With an ok dominant pattern, a path whose date cannot be read is left out.
  if (choices_.dominant.ok && !path_dates_.Read(path).valid) return false;
  return IsJsonDiaryName(path);
}

void JsonDiaryImport::ImportFile(const std::string& path) {
  output_(u"+ " + FileNameW(path) + u"\n");
  JsonLoadResult result;
  LoadArticleJsonItems(result, path, /*use_range=*/true, cancel_,
                       [&](ValueTree& item) { return ImportItem(item, path); });
  // A file that could not be opened or parsed says so; the entries it gave
  // before stay.
  if (!result.ok && !result.cancelled) output_(u"  - [${Fail}] " + FileNameW(path) + u"\n");
  output_(u"\n");
}

bool JsonDiaryImport::ImportItem(const ValueTree& item, const std::string& path) {
  if (stop_()) return false;
  Article article = ArticleFromJson(item);
  const EntryDateParts parts = ResolveEntryDate(article.date, path, path_dates_, choices_);
  // Returning true skips an entry with no full date but keeps reading the file. The skipped entry
  // is counted neither as succeeded nor as failed.
  if (parts.year == -1 || parts.month == -1 || parts.day == -1) return true;
  article.date = FormatEntryDate(parts);
  if (article.modified.empty()) article.modified = article.date;
  if (article.color.empty()) article.color = ComputeKeywordColor(article.text, keyword_colors_);
  // The page shows entry html with every App_ function at hand.
  article.html = RemoveActiveContent(article.html);
  // The images keep the name of the record that was found, and each resolved image also rewrites
  // its img data-guid in the already stripped html.
  article.images = ResolveRefs(article.images, /*keep_found_name=*/true, &article.html);
  ResolveEmbeds(&article.html);
  // Attachments keep their own file name and leave the html untouched.
  article.attachments = ResolveRefs(article.attachments, /*keep_found_name=*/false, nullptr);
  const bool written = InsertImportLog(db_, article, choices_.owner, stop_);
  // The ternary picks which counter is incremented.
  ++(written ? counts_.succeeded : counts_.failed);
  output_((written ? u"  + [${Succeed}] " : u"  - [${Fail}] ") + FileNameW(path) + u"\n");
  return written;
}

std::vector<ArticleFileRef> JsonDiaryImport::ResolveRefs(const std::vector<ArticleFileRef>& refs,
                                                         bool keep_found_name, std::string* html) {
  std::vector<ArticleFileRef> kept;
  for (const ArticleFileRef& ref : refs) {
    if (stop_()) break;
    // The lookup key is guid, ".", extension: guid "abc" with extension "png" gives "abc.png".
    const PathRecord* record = FindReferredRecord(records_, ref.guid + "." + ref.extension, stop_);
    if (record == nullptr) continue;
    const std::optional<ContentRef> content = contents_.Resolve(*record);
    // A reference with no record or no stored content is dropped from the returned list.
    if (!content) continue;
    kept.push_back(
        {keep_found_name ? record->fileName : ref.filename, ref.extension, content->guid});
    if (html != nullptr) {
      *html = RewriteHtmlAttribute(*html, "img", "data-guid", ref.guid, content->guid);
    }
  }
  return kept;
}

void JsonDiaryImport::ResolveEmbeds(std::string* html) {
  const std::vector<AttributePair> embeds = ExtractTagAttributePairs(
      *html, "div", "data-filename", diary::kEmbedFileGuidAttribute, stop_);
  for (const auto& [file_name, guid] : embeds) {
    if (stop_()) break;
    // The key is the guid plus the extension of data-filename: "g-1" with "a.pdf" gives "g-1.pdf".
    const PathRecord* record = FindReferredRecord(records_, guid + ExtensionPart(file_name), stop_);
    const std::optional<ContentRef> content =
        record == nullptr ? std::nullopt : contents_.Resolve(*record);
    if (!content) {
      // The markup keeps naming a content the diary may already store; the
      // removal of this import lowers its count, so the import raises it.
      contents_.CountStoredReference(guid);
      continue;
    }
    // The html is rewritten only when the stored identifier differs from the one in the markup.
    if (content->guid != guid) {
      *html =
          RewriteHtmlAttribute(*html, "div", diary::kEmbedFileGuidAttribute, guid, content->guid);
    }
  }
}

}  // namespace quorvane
