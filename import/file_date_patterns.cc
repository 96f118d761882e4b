/*
 * Finds which date form in a set of file paths wins most often, then reads dates out of paths with
 * that form. BuildFileDatePatterns supplies the candidate forms. Detection compiles each
 * expression once, scores every path (a match in the file name is worth 100, and folders are
 * scored by their distance only when no name matched) and credits each path to one winning
 * candidate. Result ranks the candidates by count, then score, then coverage, and returns the
 * leader with a confidence or a reason for failing. PathDateReader turns that result into a
 * folder-pair rule or a compiled expression and reads a range-checked date and time from a path or
 * a text.
 */
#include "import/file_date_patterns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "common/regex_matcher.h"

namespace quorvane {
namespace {

// Where two candidates score alike on one path and neither matched in the
// file name, the earlier of this list wins. It is not the table order.
constexpr std::array<std::string_view, 8> kTieOrder = {
    "M-D-Y", "YMD8", "D-M-Y", "Y-M-D", "YMD6_MONTH", "Y年M月D日", "ISO_DATETIME", "FOLDER_Y_M",
};

// A name match always scores 100. Folders are scored only on paths where no candidate matched the
// name, so name and folder scores never add up on one path.
constexpr int kNameWeight = 100;
constexpr std::size_t kMaxExamples = 6;

// k counts folders upward from the file: the parent weighs 40, the grandparent 15, and every
// folder above that 5.
int FolderWeight(std::size_t k) { return k == 1 ? 40 : k == 2 ? 15 : 5; }

// An empty text is rejected, so an empty segment is never read as a number.
bool AllAsciiDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Called only on strings already checked to be digits, so "07" gives 7.
int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A year folder (four digits, 1900 to 2099) directly before a month folder
// (one or two digits, 1 to 12).
bool IsFolderPair(std::string_view year, std::string_view month) {
  // For example ("2023", "7") passes, while ("2023", "13") and ("1899", "01") do not.
  return year.size() == 4 && AllAsciiDigits(year) && DigitsValue(year) >= 1900 &&
         DigitsValue(year) <= 2099 && (month.size() == 1 || month.size() == 2) &&
         AllAsciiDigits(month) && DigitsValue(month) >= 1 && DigitsValue(month) <= 12;
}

// Groups are numbered from 1. Group 0 or a group past the captured ones gives 0, and atol of an
// empty capture also gives 0. Either way the date check that follows rejects it.
long GroupNumber(const RegexMatch& match, std::size_t group) {
  if (group == 0 || group > match.groups.size()) return 0;
  return std::atol(match.groups[group - 1].c_str());
}

// Text that is all white space gives "", which AddExample then ignores.
std::string TrimWhiteSpace(const std::string& text) {
  constexpr std::string_view kWhite = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kWhite);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// Keeps the first six distinct, nonempty examples in the order they were seen.
void AddExample(std::vector<std::string>& examples, const std::string& text) {
  if (text.empty() || examples.size() >= kMaxExamples) return;
  if (std::find(examples.begin(), examples.end(), text) != examples.end()) return;
  examples.push_back(text);
}

struct CandidateState {
  const Candidate* candidate = nullptr;
  // Also null when the expression failed to compile, so such a candidate never scores.
  std::unique_ptr<RegexMatcher> matcher;  // null: not matched by expression
  bool is_folder_pair = false;
  // Capture groups of year, month and day.
  std::size_t year_group = 1, month_group = 2, day_group = 3;
  // count is the number of paths this candidate won, and score is the sum of its scores on those
  // paths.
  int count = 0;
  int score = 0;
  std::vector<std::string> examples;
  // Of the path being scored.
  int path_score = 0;
  bool name_matched = false;
};

// One detection: every expression compiled once, the tallies, and the state
// of the path in hand.
class Detection {
 public:
  // states_ is sized once here and never resized, so the pointers kept in folder_pair_ and
  // tie_order_ stay valid for the whole detection.
  explicit Detection(const std::vector<Candidate>& candidates) : states_(candidates.size()) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      CandidateState& state = states_[i];
      state.candidate = &candidates[i];
      // The folder pair has no expression. It is scored only through IsFolderPair in ScorePath.
      if (candidates[i].id == kFolderYearMonthId) {
        state.is_folder_pair = true;
        folder_pair_ = &state;
        continue;
      }
      // Only these two ids reorder the capture groups; every other candidate reads year, month and
      // day from groups 1, 2 and 3.
      if (candidates[i].id == "M-D-Y") {
        state.month_group = 1, state.day_group = 2, state.year_group = 3;
      } else if (candidates[i].id == "D-M-Y") {
        state.day_group = 1, state.month_group = 2, state.year_group = 3;
      }
      auto matcher = std::make_unique<RegexMatcher>();
      const int flags = kRegexExtended | (candidates[i].icase ? kRegexIgnoreCase : 0);
      if (matcher->Compile(candidates[i].regexSource, flags)) state.matcher = std::move(matcher);
    }
    // Lists the candidates named in kTieOrder in that list's order, then all others in table
    // order.
    for (std::string_view id : kTieOrder) {
      for (CandidateState& state : states_) {
        if (state.candidate->id == id) tie_order_.push_back(&state);
      }
    }
    for (CandidateState& state : states_) {
      if (std::find(tie_order_.begin(), tie_order_.end(), &state) == tie_order_.end()) {
        tie_order_.push_back(&state);
      }
    }
  }

  void ScorePath(const std::string& path) {
    const std::vector<std::string> segments = SplitPathSegments(path);
    // A path with no segments credits no candidate, yet it still counts in the path_count that
    // coverage divides by.
    if (segments.empty()) return;
    for (CandidateState& state : states_) state.path_score = 0, state.name_matched = false;
    ScoreSegment(segments.back(), kNameWeight, true);
    const bool name_has_date = std::any_of(states_.begin(), states_.end(),
                                           [](const CandidateState& s) { return s.name_matched; });
    if (!name_has_date) {
      std::size_t k = 1;
      // Walks the folders from the file's parent upward. For "2023/07/a.txt", segment "07" has
      // weight 40 and pairs with "2023", giving the folder pair 40 and the example "2023/07"; then
      // segment "2023" is scored at weight 15.
      for (std::size_t i = segments.size() - 1; i-- > 0; ++k) {
        const int weight = FolderWeight(k);
        if (i > 0 && folder_pair_ != nullptr && IsFolderPair(segments[i - 1], segments[i])) {
          folder_pair_->path_score += weight;
          AddExample(folder_pair_->examples, segments[i - 1] + "/" + segments[i]);
        }
        ScoreSegment(segments[i], weight, false);
      }
    }
    // A candidate must score above 0 to win. An equal score replaces the current winner only when
    // the later candidate matched in the file name and the current one did not, so otherwise the
    // earlier candidate in tie order keeps the win.
    CandidateState* best = nullptr;
    int best_score = 0;
    for (CandidateState* state : tie_order_) {
      const bool better = state->path_score > best_score ||
                          (best != nullptr && state->path_score == best_score && best_score >= 1 &&
                           state->name_matched && !best->name_matched);
      if (better) best = state, best_score = state->path_score;
    }
    if (best != nullptr) {
      best->count += 1;
      best->score += best_score;
    }
  }

  DominantResult Result(std::size_t path_count, int min_count) const {
    std::vector<CandidateTally> tallies;
    tallies.reserve(states_.size());
    for (const CandidateState& state : states_) {
      tallies.push_back({state.candidate->id, state.candidate->label, state.count, state.score,
                         static_cast<double>(state.count) / static_cast<double>(path_count),
                         state.examples, *state.candidate});
    }
    // stable_sort keeps candidates that are equal on all three keys in table order.
    std::stable_sort(tallies.begin(), tallies.end(),
                     [](const CandidateTally& a, const CandidateTally& b) {
                       if (a.count != b.count) return a.count > b.count;
                       if (a.score != b.score) return a.score > b.score;
                       return a.coverage > b.coverage;
                     });
    DominantResult result;
    const int first_count = tallies.empty() ? 0 : tallies[0].count;
    // With minCount 2, a leading count of 1 reports "max pattern appears only once", and a leading
    // count of 0 reports "no dominant pattern".
    if (first_count < min_count) {
      result.reason = first_count == 1 ? "max pattern appears only once" : "no dominant pattern";
      return result;
    }
    const CandidateTally& first = tallies[0];
    const int lead = first.count - (tallies.size() > 1 ? tallies[1].count : 0);
    // For example, a leader that won 8 of 10 paths ahead of a runner-up with 1 gets 0.8 × 0.8 +
    // 0.2 = 0.84. Doubling the path list leaves coverage unchanged.
    double confidence = first.coverage * 0.8 + (lead >= 1 ? 0.2 : 0.0);
    confidence = std::clamp(confidence, 0.0, 1.0);
    DominantPattern best{first.id,
                         first.label,
                         first.count,
                         first.coverage,
                         confidence,
                         first.examples,
                         first.candidate.regexSource,
                         first.candidate.groups};
    // The folder pair has no expression, so its placeholder is filled in to leave regexSource
    // nonempty.
    if (first.id == kFolderYearMonthId && best.regexSource.empty()) {
      best.regexSource = std::string(kFolderYearMonthPlaceholder);
    }
    result.ok = true;
    result.best = std::move(best);
    return result;
  }

 private:
  // A candidate adds the weight at most once per segment, for its first match that is a valid
  // date. A match that fails the date check is followed by a new search one byte further on. For
  // example, YMD8 on "20230231_20240105" rejects 2023-02-31 and then scores 2024-01-05.
  void ScoreSegment(const std::string& segment, int weight, bool is_file_name) {
    for (CandidateState& state : states_) {
      if (state.matcher == nullptr) continue;
      RegexMatch match;
      std::int32_t offset = 0;
      while (state.matcher->Search(segment, offset, &match)) {
        // The next search starts one byte after this match's start, as a
        // text of its own (so "^" matches there).
        offset = static_cast<std::int32_t>(match.start) + 1;
        // An empty match is skipped, and the offset has already moved past it.
        if (match.end == match.start) continue;
        const long year = GroupNumber(match, state.year_group);
        const long month = GroupNumber(match, state.month_group);
        const long day = GroupNumber(match, state.day_group);
        // A month-only form checks just the year and the month, and its day is ignored.
        const bool valid = state.candidate->monthOnly ? year >= 1900 && month >= 1 && month <= 12
                                                      : IsValidCalendarDate(static_cast<int>(year),
                                                                            static_cast<int>(month),
                                                                            static_cast<int>(day));
        if (!valid) continue;
        state.path_score += weight;
        if (is_file_name) {
          state.name_matched = true;
          AddExample(state.examples, TrimWhiteSpace(match.text));
        }
        break;
      }
    }
  }

  std::vector<CandidateState> states_;
  std::vector<CandidateState*> tie_order_;
  CandidateState* folder_pair_ = nullptr;
};

Candidate MakeCandidate(std::string id, std::string label, std::string expression,
                        std::vector<std::string> groups, bool month_only, bool icase) {
  return {std::move(id),     std::move(label), std::move(expression),
          std::move(groups), month_only,       icase};
}

}  // namespace

// Every expression takes years 1900 to 2099. Most of them require a non-digit or an edge on each
// side, so no date is cut out of a longer run of digits; for example YMD6_MONTH does not match
// inside "20230705". The table order decides ties in ranking and places every candidate missing
// from kTieOrder.
std::vector<Candidate> BuildFileDatePatterns() {
  std::vector<Candidate> table;
  table.reserve(8);
  table.push_back(MakeCandidate(
      "YMD8", "YYYYMMDD (8 digits)",
      "(?:^|[^0-9])((?:19|20)[0-9]{2})(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])(?:[^0-9]|$)",
      {"Y", "M", "D"}, false, false));
  table.push_back(MakeCandidate("Y-M-D", "YYYY-MM-DD (or / . _)",
                                "(?:^|[^0-9])((?:19|20)[0-9]{2})[-/._](0?[1-9]|1[0-2])[-/"
                                "._](0?[1-9]|[12][0-9]|3[01])(?:[^0-9]|$)",
                                {"Y", "M", "D"}, false, false));
  // Has no edge guard, and it allows white space after each year and month character.
  table.push_back(
      MakeCandidate("Y年M月D日", "YYYY年M月D日",
                    "((?:19|20)[0-9]{2})年\\s*(0?[1-9]|1[0-2])月\\s*(0?[1-9]|[12][0-9]|3[01])日",
                    {"Y", "M", "D"}, false, false));
  table.push_back(MakeCandidate("M-D-Y", "MM-DD-YYYY (or / . _)",
                                "(?:^|[^0-9])(0?[1-9]|1[0-2])[-/._](0?[1-9]|[12][0-9]|3[01])[-/"
                                "._]((?:19|20)[0-9]{2})(?:[^0-9]|$)",
                                {"M", "D", "Y"}, false, false));
  table.push_back(MakeCandidate("D-M-Y", "DD-MM-YYYY (or / . _)",
                                "(?:^|[^0-9])(0?[1-9]|[12][0-9]|3[01])[-/._](0?[1-9]|1[0-2])[-/"
                                "._]((?:19|20)[0-9]{2})(?:[^0-9]|$)",
                                {"D", "M", "Y"}, false, false));
  // This is the only case-insensitive candidate, so "t" and "z" also match. Its seconds group is
  // optional.
  table.push_back(MakeCandidate("ISO_DATETIME", "YYYY-MM-DDThh:mm:ss (ISO-ish, Z optional)",
                                "(?:^|[^0-9])((?:19|20)[0-9]{2})[-/._](0?[1-9]|1[0-2])[-/"
                                "._](0?[1-9]|[12][0-9]|3[01])[T\\s_-]([01]?[0-9]|"
                                "2[0-3])[:._-]([0-5][0-9])(?:[:._-]([0-5][0-9]))?(Z)?(?:[^0-9]|$)",
                                {"Y", "M", "D", "h", "m", "s"}, false, true));
  table.push_back(MakeCandidate("YMD6_MONTH", "YYYYMM (month-only file like 201704.txt)",
                                "(?:^|[^0-9])((?:19|20)[0-9]{2})(0[1-9]|1[0-2])(?:[^0-9]|$)",
                                {"Y", "M"}, true, false));
  // Has an empty expression: paths are scored for it through the folder-pair test instead.
  table.push_back(MakeCandidate(std::string(kFolderYearMonthId),
                                "folder-like YYYY/MM (or YYYY\\\\MM)", "", {"Y", "M"}, true,
                                false));
  return table;
}

// Follows the Gregorian leap rule, so 2000-02-29 passes while 1900-02-29 and 2023-04-31 fail.
bool IsValidCalendarDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int length = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= length;
}

// Splits on both kinds of slash and drops empty segments, so "C:\\a//b\\" gives "C:", "a" and "b".
std::vector<std::string> SplitPathSegments(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) segments.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return segments;
}

DominantResult DetectDominantPatternCore(const std::vector<std::string>& paths,
                                         const std::vector<Candidate>& candidates, int minCount) {
  if (paths.empty()) return {false, "no files", std::nullopt};
  Detection detection(candidates);
  for (const std::string& path : paths) detection.ScorePath(path);
  return detection.Result(paths.size(), minCount);
}

// First scores the list twice over. This doubles every count but leaves coverage unchanged, so a
// form that a single path won reaches 2 and can meet a minCount of 2. Only when that fails does
// the original list run again, so that the failure reason comes from the real counts, for example
// "max pattern appears only once" rather than "no dominant pattern".
DominantResult DetectDominantPattern(const std::vector<std::string>& paths,
                                     const std::vector<Candidate>& candidates, int minCount) {
  std::vector<std::string> doubled;
  doubled.reserve(paths.size() * 2);
  doubled.insert(doubled.end(), paths.begin(), paths.end());
  doubled.insert(doubled.end(), paths.begin(), paths.end());
  DominantResult result = DetectDominantPatternCore(doubled, candidates, minCount);
  if (result.ok) return result;
  return DetectDominantPatternCore(paths, candidates, minCount);
}

// Without a usable result, or when the expression fails to compile, rule_ keeps its initial value.
// The expression is always compiled case-insensitively, whatever the candidate's icase.
PathDateReader::PathDateReader(const DominantResult& result) {
  if (!result.ok || !result.best) return;
  if (result.best->id == kFolderYearMonthId) {
    rule_ = Rule::kFolderPair;
    return;
  }
  auto matcher = std::make_unique<RegexMatcher>();
  if (!matcher->Compile(result.best->regexSource, kRegexExtended | kRegexIgnoreCase)) return;
  rule_ = Rule::kExpression;
  groups_ = result.best->groups;
  matcher_ = std::move(matcher);
}

PathDateReader::~PathDateReader() = default;

PathDate PathDateReader::ReadText(const std::string& text) const {
  PathDate date;
  RegexMatch match;
  // Reads only the first match in the text.
  if (rule_ != Rule::kExpression || !matcher_->Search(text, 0, &match)) return date;
  // Each role's value from the group at its first place in the role list;
  // absent when the role is not listed or its group captured nothing.
  auto role = [&](std::string_view letter) -> std::optional<long> {
    auto it = std::find(groups_.begin(), groups_.end(), letter);
    if (it == groups_.end()) return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(it - groups_.begin());
    if (index >= match.groups.size() || match.groups[index].empty()) return std::nullopt;
    return std::atol(match.groups[index].c_str());
  };
  const std::optional<long> year = role("Y"), month = role("M"), day = role("D");
  const std::optional<long> hour = role("h"), minute = role("m"), second = role("s");
  // A role that was not captured skips its check. The whole calendar date is checked only when
  // year, month and day are all present.
  if (year && *year < 1900) return date;
  if (month && (*month < 1 || *month > 12)) return date;
  if (day && (*day < 1 || *day > 31)) return date;
  if (day && year && month &&
      !IsValidCalendarDate(static_cast<int>(*year), static_cast<int>(*month),
                           static_cast<int>(*day))) {
    return date;
  }
  if (hour && *hour >= 24) return date;
  if (minute && *minute >= 60) return date;
  if (second && *second >= 60) return date;
  // Missing date parts become 0 and missing time parts become -1. For example, YMD6_MONTH on
  // "201704.txt" gives 2017, 4, day 0 and hour -1.
  date.year = static_cast<int>(year.value_or(0));
  date.month = static_cast<int>(month.value_or(0));
  date.day = static_cast<int>(day.value_or(0));
  date.hour = static_cast<int>(hour.value_or(-1));
  date.minute = static_cast<int>(minute.value_or(-1));
  date.second = static_cast<int>(second.value_or(-1));
  date.valid = true;
  return date;
}

PathDate PathDateReader::Read(std::string_view path) const {
  const std::vector<std::string> segments = SplitPathSegments(path);
  if (rule_ == Rule::kFolderPair) {
    PathDate date;
    // Starts from the pair nearest the file and never reads the file name as a month: for
    // "2023/07/a.txt", only the pair ("2023", "07") is tested.
    for (std::size_t i = segments.size() > 0 ? segments.size() - 1 : 0; i-- > 1;) {
      if (!IsFolderPair(segments[i - 1], segments[i])) continue;
      date.year = DigitsValue(segments[i - 1]);
      date.month = DigitsValue(segments[i]);
      date.valid = true;
      break;
    }
    return date;
  }
  // Tries the file name first and falls back to the whole path, where the date may sit in the
  // folders or span separators.
  if (!segments.empty()) {
    PathDate date = ReadText(segments.back());
    if (date.valid) return date;
  }
  return ReadText(std::string(path));
}

PathDate ApplyPatternToText(const DominantResult& result, const std::string& text) {
  // Builds a new reader, and so compiles the expression again, on every call.
  return PathDateReader(result).ReadText(text);
}

PathDate ApplyDominantPatternToPath(const DominantResult& result, std::string_view path) {
  return PathDateReader(result).Read(path);
}

}  // namespace quorvane
