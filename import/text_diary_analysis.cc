/*
 * Turns plain-text diary files into the "text" analysis report as JSON. Run loads each file's
 * lines and heading candidates, AnalyzeHeadingStatistics picks the heading form, and
 * GroupHeadingCandidates cuts each file into EntrySpans. Every file reference inside the entries
 * is then gathered so that AnalyzeSeparators can learn the markers around them, and one entity per
 * file is written with its sample lines and articles. WriteArticle dates each entry and moves the
 * shared BaseDate forward, so articles are written in file and entry order. Each step polls the
 * StickyStop, and Run returns an empty string when stopped.
 */
#include "import/text_diary_analysis.h"

#include <optional>
#include <utility>

#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"
#include "content/text_date.h"
#include "import/appear_regexes.h"
#include "import/attachment_references.h"
#include "import/date_time_scan.h"
#include "import/file_date_patterns.h"
#include "import/heading_candidates.h"
#include "import/heading_part_eraser.h"
#include "import/heading_statistics.h"
#include "import/json_text_writer.h"
#include "import/separator_analysis.h"
#include "import/text_entry_splitter.h"

namespace quorvane {
namespace {

// Only the first 100 files become entities; the rest still feed the heading statistics and the
// separator analysis.
constexpr std::size_t kMaxEntities = 100;
// Every file reports its first 100 articles, then more while their lines
// stay within 10000.
constexpr std::size_t kAlwaysReportedArticles = 100;
// For example, with 150 entries of 100 lines, the 101st entry brings the total to 10100 while 100
// are already written, so 100 articles are reported.
constexpr std::int64_t kReportedLines = 10000;
// A file this long loses its last two lines, which a byte limit may have cut.
constexpr std::size_t kLinesBeforeTrim = 30;

bool LineExists(const FileData& file, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(file.lines.size());
}

void LoadLines(FileData& file, std::uint64_t limit, AppearRegexSet& regexes, StickyStop& stop) {
  std::u16string text;
  // A file that fails to load keeps empty lines and headings, yet still becomes one entry and one
  // entity.
  if (LoadTextFile(file.path, &text, limit) != 0) return;
  const std::string normalized = NormalizeLineBreaks(WideToUtf8(text));
  file.lines = SplitLines(normalized);
  if (file.lines.size() >= kLinesBeforeTrim) file.lines.resize(file.lines.size() - 2);
  // Headings come from the untrimmed text, so their line indices can reach the two lines cut
  // above.
  file.headings = CollectHeadingCandidates(normalized, regexes, [&] { return stop(); });
}

// What the analysis shares with every article it writes.
struct ArticleContext {
  const TextAppears& appears;
  AppearRegexSet& regexes;
  const PathDateReader& pathDates;
  // Gates the use of dates read from the entry's path.
  bool dominantOk;
  const HeadingPartEraser& dateEraser;
  const HeadingPartEraser& timeEraser;
  const AttachmentReferenceFinder& references;
  const SeparatorResult& separators;
  // Mutable: each dated article moves it forward for the articles and files that follow.
  BaseDate& base;
  StickyStop& stop;
};

// Parts left unset are written as JSON null.
struct EntryDate {
  std::optional<int> year, month, day, hour, minute, second;
  bool usedBaseDate = false;
};

void WriteOptionalInt(JsonTextWriter& writer, std::string_view key,
                      const std::optional<int>& value) {
  writer.Key(key);
  if (value) {
    writer.Int(*value);
  } else {
    writer.Null();
  }
}

void WriteArticle(JsonTextWriter& writer, const FileData& file, const EntrySpan& entry,
                  ArticleContext& c) {
  // The heading date and time: the first heading the scan finds in the entry.
  DateTimeScanState state;
  // The scan state starts from the running base date and the chosen date and time forms.
  state.year = c.base.year, state.month = c.base.month, state.day = c.base.day;
  state.date = c.appears.date;
  state.time = c.appears.time;
  // State is carried from line to line, and scanning ends at the first line that yields a heading,
  // so later lines are never scanned.
  for (std::int64_t i = entry.lineStart; i <= entry.lineEnd; ++i) {
    if (c.stop()) return;
    if (!LineExists(file, i)) continue;
    state = ExtractDateTimeFromBlock(file.lines[static_cast<std::size_t>(i)], std::move(state),
                                     c.regexes);
    if (!state.headings.empty()) break;
  }
  std::string date_text, time_text;
  if (!state.headings.empty()) {
    date_text = state.headings.front().date;
    if (!state.headings.front().noTime) time_text = state.headings.front().time;
  }

  EntryDate date;
  date.usedBaseDate = state.usedBaseDate;
  // When dominantOk is false, an empty PathDate is used instead of a read.
  const PathDate from_path = c.dominantOk ? c.pathDates.Read(entry.path) : PathDate{};
  if (const TextDate parsed = ParseDateFromText(Utf8ToWide(date_text)); parsed.found) {
    date.year = parsed.year, date.month = parsed.month, date.day = parsed.day;
    // A date taken from a heading becomes the new base date.
    c.base = {parsed.year, parsed.month, parsed.day};
  } else if (from_path.valid) {
    // Parts the path leaves at 0 come from the base date. For example, a path giving year 2017,
    // month 4 and day 0 with base day 12 yields 2017-4-12, which then becomes the base.
    date.year = from_path.year != 0 ? from_path.year : c.base.year;
    date.month = from_path.month != 0 ? from_path.month : c.base.month;
    date.day = from_path.day != 0 ? from_path.day : c.base.day;
    c.base = {*date.year, *date.month, *date.day};
  }
  if (const TextTime parsed = ParseTimeFromText(Utf8ToWide(time_text)); parsed.found) {
    date.hour = parsed.hour, date.minute = parsed.minute, date.second = parsed.second;
  } else if (from_path.valid) {
    // Negative path time parts are written as 0. Without a heading time or a valid path date, the
    // three parts stay null.
    date.hour = std::max(from_path.hour, 0);
    date.minute = std::max(from_path.minute, 0);
    date.second = std::max(from_path.second, 0);
  }

  // The text, the heading line without its date and time.
  std::string text;
  std::vector<InplaceAttachment> inplaces;
  const std::int64_t last_line = static_cast<std::int64_t>(file.lines.size()) - 1;
  for (std::int64_t i = entry.lineStart; i <= entry.lineEnd; ++i) {
    if (c.stop()) return;
    if (!LineExists(file, i)) continue;
    std::string line = file.lines[static_cast<std::size_t>(i)];
    // Only the landmark line loses its date and time text, and a landmark line left empty is
    // dropped along with its newline.
    if (i == entry.landmark) {
      c.dateEraser.Erase(line);
      c.timeEraser.Erase(line);
      if (line.empty()) continue;
    }
    // Inplace attachments are searched in the line as it enters the text, after erasing, using the
    // learned markers.
    for (InplaceAttachment& item : c.references.Inplaces(
             line, c.separators.left, c.separators.right, [&] { return c.stop(); }))
      inplaces.push_back(std::move(item));
    text += line;
    if (i != entry.lineEnd && i != last_line) text += '\n';
  }

  writer.BeginObject();
  writer.Member("dateText", date_text);
  writer.Member("timeText", time_text);
  writer.Key("date");
  writer.BeginObject();
  writer.Key("usedBaseDate");
  writer.Bool(date.usedBaseDate);
  WriteOptionalInt(writer, "year", date.year);
  WriteOptionalInt(writer, "month", date.month);
  WriteOptionalInt(writer, "day", date.day);
  WriteOptionalInt(writer, "hour", date.hour);
  WriteOptionalInt(writer, "minute", date.minute);
  WriteOptionalInt(writer, "second", date.second);
  writer.EndObject();
  writer.MemberInt("lineStart", entry.lineStart);
  writer.MemberInt("lineEnd", entry.lineEnd);
  writer.MemberInt("landmark", entry.landmark);
  writer.Member("text", text);
  // These keys are always written the same way: html and svg are null, and images and attaches are
  // empty arrays.
  for (const char* key : {"html", "svg"}) {
    writer.Key(key);
    writer.Null();
  }
  for (const char* key : {"images", "attaches"}) {
    writer.Key(key);
    writer.BeginArray();
    writer.EndArray();
  }
  writer.Key("inplaces");
  writer.BeginArray();
  for (const InplaceAttachment& item : inplaces) {
    if (c.stop()) break;
    writer.BeginObject();
    writer.Member("fullpath", item.fullpath);
    writer.Member("folder", item.folder);
    writer.Member("filename", item.filename);
    writer.Member("extension", item.extension);
    writer.Member("regex", item.regex);
    writer.Member("encode", item.encode);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
}

void WriteEntity(JsonTextWriter& writer, const FileData& file,
                 const std::vector<EntrySpan>& entries, std::int64_t sample_lines,
                 ArticleContext& c) {
  writer.BeginObject();
  writer.Member("filepath", file.path);
  writer.Key("lines");
  writer.BeginArray();
  // The listed sample stops at whichever comes first, the file's end or sample_lines; a value of 0
  // or less gives an empty array.
  for (std::size_t i = 0; i < file.lines.size() && static_cast<std::int64_t>(i) < sample_lines;
       ++i) {
    if (c.stop()) break;
    writer.String(file.lines[i]);
  }
  writer.EndArray();
  writer.Key("articles");
  writer.BeginArray();
  std::int64_t total_lines = 0;
  std::size_t written = 0;
  for (const EntrySpan& entry : entries) {
    if (c.stop()) break;
    // The sum is taken in 64 bits so that the int32 line numbers cannot overflow it.
    total_lines += static_cast<std::int64_t>(entry.lineEnd) - entry.lineStart + 1;
    if (total_lines > kReportedLines && written >= kAlwaysReportedArticles) break;
    WriteArticle(writer, file, entry, c);
    ++written;
  }
  writer.EndArray();
  writer.EndObject();
}

}  // namespace

std::vector<std::vector<EntrySpan>> GroupHeadingCandidates(const std::vector<FileData>& files,
                                                           const AppearPattern& heading,
                                                           const std::function<bool()>& cancel) {
  std::vector<std::vector<EntrySpan>> all;
  for (const FileData& file : files) {
    if (cancel && cancel()) break;
    const std::int32_t last_line =
        file.lines.empty() ? 0 : static_cast<std::int32_t>(file.lines.size()) - 1;
    std::vector<EntrySpan> entries;
    const HeadingMatch* open = nullptr;
    // A heading on the first line has no line above it to begin at.
    auto first_line = [](const HeadingMatch& h) {
      return std::max(h.lineIndex - h.landmarkLines, 0);
    };
    for (const HeadingMatch& h : file.headings) {
      if (cancel && cancel()) break;
      // Only candidates of exactly the heading's form split the file. A negative regexIndex
      // matches nothing, so every file becomes one entry.
      if (heading.regexIndex < 0 || h.regexIndex != heading.regexIndex ||
          h.regexCapture != heading.regexCapture || h.leftCount != heading.leftCount ||
          h.rightCount != heading.rightCount)
        continue;
      if (open != nullptr)
        entries.push_back({file.path, first_line(*open), first_line(h) - 1, open->lineIndex});
      open = &h;
    }
    if (open != nullptr) {
      entries.push_back({file.path, first_line(*open), last_line, open->lineIndex});
    } else {
      // With landmark -1, no line equals the landmark, so nothing is erased.
      entries.push_back({file.path, 0, last_line, -1});
    }
    all.push_back(std::move(entries));
  }
  return all;
}

// The finder of references and the path date reader are built once from all picked files; `cancel`
// may cut the finder's preparation short.
TextDiaryAnalysis::TextDiaryAnalysis(TextAnalysisOptions options, DominantResult dominant,
                                     const std::function<bool()>& cancel)
    : options_(std::move(options)),
      dominant_(std::move(dominant)),
      references_(std::make_unique<AttachmentReferenceFinder>(
          options_.allFiles, options_.diaryExtensions, dominant_, cancel)),
      path_dates_(std::make_unique<PathDateReader>(dominant_)) {}

TextDiaryAnalysis::~TextDiaryAnalysis() = default;

std::u16string TextDiaryAnalysis::Run(std::vector<FileData>& files, BaseDate& base,
                                      StickyStop& stop) const {
  const std::function<bool()> cancel = [&] { return stop(); };
  const TextAnalysisOptions& options = options_;
  const DominantResult& dominant = dominant_;
  const AttachmentReferenceFinder& references = *references_;
  AppearRegexSet regexes;
  for (FileData& file : files) {
    if (stop()) return {};
    // Every file must be loaded first, because the heading statistics compare candidates across
    // all of the files.
    LoadLines(file, options.byteLimit, regexes, stop);
  }
  if (stop()) return {};
  const TextAppears appears = AnalyzeHeadingStatistics(files, cancel);
  if (stop()) return {};
  const std::vector<std::vector<EntrySpan>> entries =
      GroupHeadingCandidates(files, appears.heading, cancel);

  std::vector<ReferenceSpan> spans;
  // Spans use f both as the file index and as the entry-list index, and this walk follows the same
  // entry lines that WriteArticle later reads.
  for (std::size_t f = 0; f < entries.size() && !stop(); ++f) {
    for (const EntrySpan& entry : entries[f]) {
      for (std::int64_t i = entry.lineStart; i <= entry.lineEnd && !stop(); ++i) {
        if (!LineExists(files[f], i)) continue;
        for (const AttachmentReference& r :
             references.Scan(files[f].lines[static_cast<std::size_t>(i)], cancel))
          spans.push_back({f, static_cast<std::size_t>(i), r.start, r.end});
      }
    }
  }
  // The markers are learned from every file before any article is written, because WriteArticle
  // needs them to find inplace attachments.
  const SeparatorResult separators = AnalyzeSeparators(files, spans, cancel, kSeparatorWindow);
  if (stop()) return {};

  const PathDateReader& path_dates = *path_dates_;
  const HeadingPartEraser date_eraser(appears.date, regexes);
  const HeadingPartEraser time_eraser(appears.time, regexes);
  ArticleContext context{appears,     regexes,    path_dates, dominant.ok, date_eraser,
                         time_eraser, references, separators, base,        stop};

  JsonTextWriter writer;
  writer.BeginObject();
  writer.Member("type", "text");
  writer.Key("inf");
  WriteDominantResult(writer, dominant, stop);
  writer.Key("appears");
  WriteTextAppears(writer, appears);
  writer.Key("attach");
  writer.BeginObject();
  writer.Member("bestLeft", separators.left);
  writer.Member("bestRight", separators.right);
  writer.EndObject();
  writer.Key("entities");
  writer.BeginArray();
  // The loop is also bounded by entries.size(), since a cancelled grouping can return fewer lists
  // than there are files.
  for (std::size_t f = 0; f < files.size() && f < entries.size() && f < kMaxEntities; ++f) {
    if (stop()) break;
    WriteEntity(writer, files[f], entries[f], options.sampleLineCount, context);
  }
  writer.EndArray();
  writer.EndObject();
  // A report cut short by a stop during writing is dropped rather than returned.
  if (stop.stopped()) return {};
  return writer.Take();
}

std::u16string AnalyzeTextDiaries(std::vector<FileData>& files, const TextAnalysisOptions& options,
                                  const DominantResult& dominant, BaseDate& base,
                                  StickyStop& stop) {
  // Rebuilds the reference finder and path date reader on every call; a kept TextDiaryAnalysis
  // reuses them across runs.
  return TextDiaryAnalysis(options, dominant, [&] { return stop(); }).Run(files, base, stop);
}

}  // namespace quorvane
