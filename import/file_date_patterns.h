// File-name date patterns: which of eight fixed date forms a selection of
// paths follows (each path votes for the form that fits it best, the votes
// are ranked and the leader becomes the dominant pattern), and the date that
// the dominant pattern yields for one path.
//
// Expressions are POSIX extended expressions over UTF-8 bytes (TRE, with its
// "(?:" and "\s" extensions). Nothing here keeps state between calls.
#ifndef VELMORA_IMPORT_FILE_DATE_PATTERNS_H_
#define VELMORA_IMPORT_FILE_DATE_PATTERNS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_records.h"

namespace quorvane {

class RegexMatcher;

// The id of the pattern that folders YYYY/MM carry; it has no expression.
inline constexpr std::string_view kFolderYearMonthId = "FOLDER_Y_M";
// What the report shows as the expression of a "FOLDER_Y_M" winner.
inline constexpr std::string_view kFolderYearMonthPlaceholder =
    "(segment-pair: YYYY)/(segment-pair: MM)";

// The eight patterns, in table order.
std::vector<Candidate> BuildFileDatePatterns();

// Year 1900 or later, month 1 to 12, a day the month has (Gregorian leap years).
bool IsValidCalendarDate(int year, int month, int day);

// The path cut at every "\" and "/", empty pieces dropped.
std::vector<std::string> SplitPathSegments(std::string_view path);

// One detection over `paths` as given. A path votes for the candidate that
// scores best on its file name, or, when no expression matches the name, on
// its folders (nearest first, with falling weights). Each expression is
// compiled once per call.
DominantResult DetectDominantPatternCore(const std::vector<std::string>& paths,
                                         const std::vector<Candidate>& candidates, int minCount);

// The detection over the paths listed twice, so that a single dated file
// among others still reaches a minCount of 2; when that finds nothing, the
// detection over the paths once (whose counts give the reason).
DominantResult DetectDominantPattern(const std::vector<std::string>& paths,
                                     const std::vector<Candidate>& candidates, int minCount);

// Reads paths with one dominant result; its expression is compiled once.
// A "FOLDER_Y_M" winner is read by the folder-pair rule: the nearest folder
// pair YYYY/MM before the file name gives year and month (day 0, no time).
// Any other winner's expression is searched, case-insensitively, in the file
// name and, when that yields no valid date, in the whole path.
class PathDateReader {
 public:
  explicit PathDateReader(const DominantResult& result);
  ~PathDateReader();

  PathDateReader(const PathDateReader&) = delete;
  PathDateReader& operator=(const PathDateReader&) = delete;

  PathDate Read(std::string_view path) const;
  // The expression alone on one text (the first match only).
  PathDate ReadText(const std::string& text) const;

 private:
  enum class Rule { kNone, kExpression, kFolderPair };
  Rule rule_ = Rule::kNone;
  std::vector<std::string> groups_;
  std::unique_ptr<RegexMatcher> matcher_;
};

PathDate ApplyPatternToText(const DominantResult& result, const std::string& text);
PathDate ApplyDominantPatternToPath(const DominantResult& result, std::string_view path);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_FILE_DATE_PATTERNS_H_
