/*
 * Builds the JSON form of the import analysis report with a JsonTextWriter: an envelope with the
 * detection result ("inf"), a no-pattern appearance object and empty attachment hints, then one
 * object per JSON file holding its articles. Every loop asks the shared StickyStop before each
 * element. Once it fires, the loops break but every opened array and object is still closed, and
 * WriteJsonAnalysisReport then returns empty text. BaseDate is passed by reference through every
 * article in file order, so an entry dated from its path changes the date given to the undated
 * entries after it.
 */
#include "import/analysis_report.h"

#include <cstdint>
#include <string_view>

#include "common/file_path.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"
#include "content/text_date.h"
#include "import/file_date_patterns.h"
#include "import/picked_files.h"

namespace quorvane {
namespace {

// The beginning of an embedded file shown with its reference.
constexpr std::uint64_t kEmbedTextBytes = 1024;

// Writes `key` and an array of the texts; when stop fires part-way the array is closed holding
// only the texts before it.
void WriteTexts(JsonTextWriter& writer, std::string_view key, const std::vector<std::string>& texts,
                StickyStop& stop) {
  writer.Key(key);
  writer.BeginArray();
  for (const std::string& text : texts) {
    if (stop()) break;
    writer.String(text);
  }
  writer.EndArray();
}

// Writes into the object the caller already has open and opens none, so WriteTextAppears can put
// the heading's members at its own top level.
void WriteAppearPatternMembers(JsonTextWriter& writer, const AppearPattern& pattern) {
  writer.MemberInt("regexIndex", pattern.regexIndex);
  writer.Member("regexCapture", pattern.regexCapture);
  writer.MemberInt("leftCount", pattern.leftCount);
  writer.MemberInt("rightCount", pattern.rightCount);
  writer.Member("leftText", pattern.leftText);
  writer.Member("rightText", pattern.rightText);
}

// Date from the entry's own date text; else from its file's path (which
// then becomes the base date), else the base date. Time from the date text.
void WriteEntryDate(JsonTextWriter& writer, const Article& article, const std::string& file_path,
                    const PathDateReader& path_dates, BaseDate& base) {
  // The date text is widened to UTF-16 for both parsers; the time is read from it even when the
  // day comes from the path or the base.
  const std::u16string date_text = Utf8ToWide(article.date);
  int year = base.year, month = base.month, day = base.day;
  if (const TextDate date = ParseDateFromText(date_text); date.found) {
    year = date.year, month = date.month, day = date.day;
  } else if (const PathDate from_path = path_dates.Read(file_path); from_path.valid) {
    year = from_path.year, month = from_path.month, day = from_path.day;
    // Reached only when the text holds no date. Example: with base {0,0,0}, an entry without a
    // parsable date whose path reads 2021-3-4 writes that day and sets base to {2021,3,4}; a later
    // entry whose text and path both fail then also gets 2021-3-4.
    base = {year, month, day};
  }
  const TextTime time = ParseTimeFromText(date_text);
  writer.Key("date");
  writer.BeginObject();
  writer.MemberInt("year", year);
  writer.MemberInt("month", month);
  writer.MemberInt("day", day);
  // Without a time in the text, hour, minute and second are all written as 0.
  writer.MemberInt("hour", time.found ? time.hour : 0);
  writer.MemberInt("minute", time.found ? time.minute : 0);
  writer.MemberInt("second", time.found ? time.second : 0);
  writer.EndObject();
}

enum class RefKind { kImage, kEmbed, kAttachment };

void WriteFileRefs(JsonTextWriter& writer, std::string_view key,
                   const std::vector<ArticleFileRef>& refs, RefKind kind,
                   const std::vector<std::string>& all_files, StickyStop& stop) {
  writer.Key(key);
  writer.BeginArray();
  for (const ArticleFileRef& ref : refs) {
    if (stop()) break;
    // The reference is found by the name guid + "." + extension among all picked files, and the
    // lookup also asks stop.
    const std::vector<std::string> found =
        FilesEndingWith(all_files, ref.guid + "." + ref.extension, [&] { return stop(); });
    // With no file or more than one file ending with that name, the reference is dropped instead
    // of being pointed at one of them.
    if (found.size() != 1) continue;
    const std::string path = StripLongPathPrefix(found.front());
    writer.BeginObject();
    writer.Member("filepath", path);
    writer.Member("filename", ref.filename);
    writer.Member("extension", ref.extension);
    writer.Member("guid", ref.guid);
    if (kind == RefKind::kEmbed) {
      std::u16string text;
      // Reads at most kEmbedTextBytes; any nonzero loader result counts as failure and leaves the
      // text empty, so every written embed still has a "text" member.
      if (LoadTextFile(path, &text, kEmbedTextBytes) != 0) text.clear();
      writer.Key("text");
      writer.StringW(text);
    } else if (kind == RefKind::kAttachment) {
      // "file" repeats the reference's filename and "link" is always false; images get only the
      // four common members.
      writer.Member("file", ref.filename);
      writer.Key("link");
      writer.Bool(false);
    }
    writer.EndObject();
  }
  writer.EndArray();
}

void WriteProperties(JsonTextWriter& writer, const std::vector<ArticleProperty>& properties,
                     StickyStop& stop) {
  writer.Key("property");
  writer.BeginArray();
  for (const ArticleProperty& property : properties) {
    if (stop()) break;
    // A property with neither a value nor numbers is skipped, even if it has an expression.
    const bool has_value = property.textValue || property.boolValue || property.numberValue;
    if (!has_value && property.numbers.empty()) continue;
    writer.BeginObject();
    writer.Member("name", property.name);
    // At most one value is written: text first, then bool, then number.
    if (property.textValue) {
      writer.Member("value", *property.textValue);
    } else if (property.boolValue) {
      writer.Key("value");
      writer.Bool(*property.boolValue);
    } else if (property.numberValue) {
      writer.Key("value");
      writer.Double(*property.numberValue);
    }
    if (!property.numbers.empty()) {
      writer.Key("numbers");
      writer.BeginArray();
      for (double number : property.numbers) {
        if (stop()) break;
        writer.Double(number);
      }
      writer.EndArray();
    }
    if (property.expression) writer.Member("expression", *property.expression);
    writer.EndObject();
  }
  writer.EndArray();
}

void WriteArticle(JsonTextWriter& writer, const Article& article, const std::string& file_path,
                  const std::vector<std::string>& all_files, const PathDateReader& path_dates,
                  BaseDate& base, StickyStop& stop) {
  writer.BeginObject();
  writer.Member("guid", article.guid);
  writer.Member("modified", article.modified);
  writer.Member("color", article.color);
  writer.Member("text", article.text);
  writer.Member("html", article.html);
  writer.Member("svg", article.svg);
  WriteEntryDate(writer, article, file_path, path_dates, base);
  WriteFileRefs(writer, "images", article.images, RefKind::kImage, all_files, stop);
  WriteFileRefs(writer, "embeds", article.embeds, RefKind::kEmbed, all_files, stop);
  WriteFileRefs(writer, "attachments", article.attachments, RefKind::kAttachment, all_files, stop);
  WriteProperties(writer, article.property, stop);
  // "inplaces" is always an empty array.
  writer.Key("inplaces");
  writer.BeginArray();
  writer.EndArray();
  writer.EndObject();
}

}  // namespace

void WriteDominantResult(JsonTextWriter& writer, const DominantResult& result, StickyStop& stop) {
  writer.BeginObject();
  writer.Key("ok");
  writer.Bool(result.ok);
  writer.Member("reason", result.reason);
  writer.Key("best");
  // "ok" and "reason" are written in every case; "best" is null when the result has none.
  if (!result.best) {
    writer.Null();
  } else {
    const DominantPattern& best = *result.best;
    writer.BeginObject();
    writer.Member("id", best.id);
    writer.Member("label", best.label);
    writer.MemberInt("count", best.count);
    writer.Key("coverage");
    writer.Double(best.coverage);
    writer.Key("confidence");
    writer.Double(best.confidence);
    WriteTexts(writer, "examples", best.examples, stop);
    writer.Member("regexSource", best.regexSource);
    WriteTexts(writer, "groups", best.groups, stop);
    writer.EndObject();
  }
  writer.EndObject();
}

void WriteTextAppears(JsonTextWriter& writer, const TextAppears& appears) {
  writer.BeginObject();
  WriteAppearPatternMembers(writer, appears.heading);
  // Key/pointer pairs give "date" and "time" each a nested object, while the heading's members sit
  // directly in the outer object.
  for (auto [key, pattern] : {std::pair{"date", &appears.date}, std::pair{"time", &appears.time}}) {
    writer.Key(key);
    writer.BeginObject();
    WriteAppearPatternMembers(writer, *pattern);
    writer.EndObject();
  }
  writer.EndObject();
}

std::u16string WriteJsonAnalysisReport(const std::vector<JsonFileData>& json_files,
                                       const std::vector<std::string>& all_files,
                                       const DominantResult& dominant, BaseDate& base,
                                       StickyStop& stop) {
  if (stop()) return {};
  // Built once from the detection result and shared by every article's date lookup.
  const PathDateReader path_dates(dominant);
  JsonTextWriter writer;
  writer.BeginObject();
  writer.Member("type", "json");
  writer.Key("inf");
  WriteDominantResult(writer, dominant, stop);
  writer.Key("appear");
  // A default TextAppears: every pattern has regexIndex -1, the no-pattern state, and empty texts.
  WriteTextAppears(writer, TextAppears{});
  writer.Key("attach");
  writer.BeginObject();
  writer.Member("bestLeft", "");
  writer.Member("bestRight", "");
  writer.EndObject();
  writer.Key("entities");
  writer.BeginArray();
  for (const JsonFileData& file : json_files) {
    if (stop()) break;
    writer.BeginObject();
    writer.Member("filepath", file.path);
    writer.Key("articles");
    writer.BeginArray();
    for (const Article& article : file.articles) {
      if (stop()) break;
      WriteArticle(writer, article, file.path, all_files, path_dates, base, stop);
    }
    writer.EndArray();
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  // The loops closed every container, but elements after a stop are missing, so any stop during
  // writing returns empty instead of a partial report.
  if (stop.stopped()) return {};
  return writer.Take();
}

}  // namespace quorvane
