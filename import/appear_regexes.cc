/*
 * Holds the fixed list of appearance expressions and searches one line for a pattern's match. Get
 * compiles each index lazily, once per thread. MayMatch gives a cheap literal test on a
 * lower-cased line before any compiled search runs. FindDateAppearance and FindTimeAppearance
 * share FindAppearance. It scans matches from successive start positions and keeps one only if its
 * joined groups equal regexCapture, its surroundings from GetMatchContext end with leftText and
 * begin with rightText, and its text passes the date or time test. A date search records its span,
 * so a later time search on the same line can skip matches that overlap it.
 */
#include "import/appear_regexes.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/regex_matcher.h"
#include "common/regex_prefilter.h"
#include "common/string_util.h"
#include "import/date_text_tests.h"

namespace quorvane {
namespace {

// A bracket expression matches single bytes here, so the full-width commas
// and brackets are written as alternatives; the groups and what they capture
// are unchanged.
constexpr const char* kAppearRegexes[kAppearRegexCount] = {
    R"re(\b(?:(?:[01]?[0-9]|2[0-3])(:)[0-5][0-9](?:(:)[0-5][0-9])?|(?:0?[1-9]|1[0-2])(:)[0-5][0-9](?:(:)[0-5][0-9])?\s*(?:AM|PM))\b)re",  // 0
    R"re(\b(?:Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)(,\s*)(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 1
    R"re(\b(?:Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)(,\s*)(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 2
    R"re(\b(?:Sun|Mon|Tue(?:s)?|Wed(?:nes)?|Thu(?:rs)?|Fri|Sat)(?:day)?(,\s*)(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 3
    R"re(\b(?:Sun|Mon|Tue(?:s)?|Wed(?:nes)?|Thu(?:rs)?|Fri|Sat)(?:day)?(,\s*)(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 4
    R"re(\b(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 5
    R"re(\b[0-9]{1,2}(\s+)(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{4}\b)re",  // 6
    R"re(\b(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{1,2}(,\s*)[0-9]{4}\b)re",  // 7
    R"re(\b[0-9]{1,2}(\s+)(?:January|February|March|April|May|June|July|August|September|October|November|December)(\s+)[0-9]{4}\b)re",  // 8
    R"re((?:月|火|水|木|金|土|日)(?:曜|曜日)?(\s*(?:,|、)\s*)[0-9]{4}年(?:0?[1-9]|1[0-2])月(?:0?[1-9]|[12][0-9]|3[01])日)re",  // 9
    R"re((?:月|火|水|木|金|土|日)(?:曜|曜日)?(\s*(?:,|、)\s*)[0-9]{4}/(?:0?[1-9]|1[0-2])/(?:0?[1-9]|[12][0-9]|3[01]))re",  // 10
    R"re((?:月|火|水|木|金|土|日)(?:曜|曜日)?(\s*(?:,|、)\s*)[0-9]{4}\.(?:0?[1-9]|1[0-2])\.(?:0?[1-9]|[12][0-9]|3[01]))re",  // 11
    R"re([0-9]{4}(年)(?:0?[1-9]|1[0-2])(月)(?:0?[1-9]|[12][0-9]|3[01])(日)(?:\s*(\(|（|\[|［)\s*(?:月|火|水|木|金|土|日)(?:曜|曜日)?\s*(\]|\)|）|］))?)re",  // 12
    R"re([0-9]{4}(/)(?:0?[1-9]|1[0-2])(/)(?:0?[1-9]|[12][0-9]|3[01])(?:\s*(\(|（|\[|［)\s*(?:月|火|水|木|金|土|日)(?:曜|曜日)?\s*(\]|\)|）|］))?)re",  // 13
    R"re([0-9]{4}(\.)(?:0?[1-9]|1[0-2])(\.)(?:0?[1-9]|[12][0-9]|3[01])(?:\s*(\(|（|\[|［)\s*(?:月|火|水|木|金|土|日)(?:曜|曜日)?\s*(\]|\)|）|］))?)re",  // 14
    R"re((?:令和|平成|昭和|大正|明治)(?:元|[0-9]{1,3})(年)(?:0?[1-9]|1[0-2])(月)(?:0?[1-9]|[12][0-9]|3[01])(日)(?:\s*(\(|（|\[|［)\s*(?:月|火|水|木|金|土|日)(?:曜|曜日)?\s*(\]|\)|）|］))?)re",  // 15
    R"re(\b[0-9]{4}(-)[0-9]{1,2}(-)[0-9]{1,2}\b)re",                                 // 16
    R"re(\b[0-9]{4}(/)[0-9]{1,2}(/)[0-9]{1,2}\b)re",                                 // 17
    R"re(\b[0-9]{4}(\.)[0-9]{1,2}(\.)[0-9]{1,2}\b)re",                               // 18
    R"re(\b[0-9]{4}(年)(?:0?[1-9]|1[0-2])(月)(?:0?[1-9]|[12][0-9]|3[01])(日)\b)re",  // 19
    R"re(\b[0-9]{1,2}(/)[0-9]{1,2}(/)[0-9]{4}\b)re",                                 // 20
    R"re(\b[0-9]{1,2}(-)[0-9]{1,2}(-)[0-9]{4}\b)re",                                 // 21
    R"re(\b[0-9]{1,2}(\.)[0-9]{1,2}(\.)[0-9]{4}\b)re",                               // 22
    R"re(\b[0-9]{4}(/)[0-9]{1,2}(/)[0-9]{1,2}\b)re",                                 // 23
    R"re(\b[0-9]{1,2}(/)[0-9]{1,2}(/)(?:[0-9]{2}|[0-9]{4})\b)re",                    // 24
    R"re(\b[0-9]{1,2}(-)[0-9]{1,2}(-)(?:[0-9]{2}|[0-9]{4})\b)re",                    // 25
    R"re(\b[0-9]{1,2}(\.)[0-9]{1,2}(\.)(?:[0-9]{2}|[0-9]{4})\b)re",                  // 26
    R"re(\b[0-9]{4}([-/.])[0-9]{1,2}\b)re",                                          // 27
    R"re(\b[0-9]{1,2}([-/.])[0-9]{1,2}\b)re",                                        // 28
};

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

enum class SearchKind { kDate, kTime };

std::optional<std::string> FindAppearance(const std::string& line, const AppearPattern& pattern,
                                          AppearRegexSet& regexes, SearchKind kind,
                                          TextSpan* date_span) {
  // An invalid index or a failed compilation yields null, and the search finds nothing.
  const RegexMatcher* matcher = regexes.Get(pattern.regexIndex);
  if (matcher == nullptr) return std::nullopt;
  const std::int64_t size = static_cast<std::int64_t>(line.size());
  RegexMatch match;
  // Each search starts one byte after the previous match's start, so overlapping matches at later
  // positions are still tried; a skipped match advances the same way because continue runs this
  // increment.
  for (std::int64_t offset = 0; offset <= size;
       offset = static_cast<std::int64_t>(match.start) + 1) {
    // Search takes a 32-bit offset; a failed search ends the scan.
    if (!matcher->Search(line, static_cast<std::int32_t>(offset), &match)) break;
    // The captured separators must equal regexCapture exactly. Example: with regexCapture "--",
    // index 16 keeps "2024-01-05", whose two groups capture "-" and "-".
    if (JoinGroups(match.groups) != pattern.regexCapture) continue;
    const auto start = static_cast<std::int64_t>(match.start);
    const auto end = static_cast<std::int64_t>(match.end);
    // A date search records each match that passes the capture test, before the context and
    // plausibility tests. A failed search therefore leaves the span of its last such match; with
    // no such match the caller's span is left untouched.
    if (kind == SearchKind::kDate) {
      *date_span = {start, end};
    } else if (date_span->start >= 0 && !(date_span->start >= end || start >= date_span->end)) {
      // A time match is skipped when a date span is recorded and the two half-open spans overlap.
      // Example: with date span [0,10), a time match [11,16) is kept because 11 >= 10, while
      // [8,13) overlaps and is skipped.
      continue;
    }
    const MatchContext context = GetMatchContext(line, match.start, match.end);
    // Empty leftText and rightText accept any context.
    if (!EndsWith(context.left, pattern.leftText) || !StartsWith(context.right, pattern.rightText))
      continue;
    const bool plausible = kind == SearchKind::kDate ? IsPlausibleDateText(match.text)
                                                     : IsPlausibleTimeText(match.text);
    // The first match that passes every test is returned, moved out of the match.
    if (plausible) return std::move(match.text);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> BuildDateAppearanceRegexes() {
  return std::vector<std::string>(std::begin(kAppearRegexes), std::end(kAppearRegexes));
}

// Every set refers to the same list, built once as a function-local static, so the reference
// member outlives any set.
AppearRegexSet::AppearRegexSet()
    : sources_([]() -> const std::vector<std::string>& {
        static const std::vector<std::string> sources = BuildDateAppearanceRegexes();
        return sources;
      }()) {}

AppearRegexSet::~AppearRegexSet() = default;

const RegexMatcher* AppearRegexSet::Get(int index) const {
  if (!IsValidIndex(index)) return nullptr;
  // Function-level thread_local storage: the compiled matchers are shared by all sets on one
  // thread and built anew on each thread, which is why a matcher serves only the thread that got
  // it.
  thread_local std::array<std::unique_ptr<RegexMatcher>, kAppearRegexCount> compiled;
  thread_local std::array<bool, kAppearRegexCount> tried{};
  const auto i = static_cast<std::size_t>(index);
  // tried is set even when compilation fails, so a failing expression is compiled at most once per
  // thread and keeps returning null.
  if (!tried[i]) {
    tried[i] = true;
    auto matcher = std::make_unique<RegexMatcher>();
    // A default RegexPrefilter is passed, leaving the literal check to MayMatch.
    if (matcher->Compile(sources_[i], kRegexExtended | kRegexIgnoreCase, RegexPrefilter())) {
      compiled[i] = std::move(matcher);
    }
  }
  return compiled[i].get();
}

bool AppearRegexSet::MayMatch(int index, std::string_view lower_case_text) const {
  // Built once for all threads from the same list; the index is not range-checked here, so callers
  // pass only valid indices.
  static const std::vector<RegexPrefilter> prefilters = [] {
    std::vector<RegexPrefilter> all;
    for (const char* source : kAppearRegexes) all.emplace_back(source, true);
    return all;
  }();
  return prefilters[static_cast<std::size_t>(index)].MayMatchLowerCase(lower_case_text);
}

std::string JoinGroups(const std::vector<std::string>& groups) {
  std::string joined;
  for (const std::string& group : groups) joined += group;
  return joined;
}

// Clamps start into the text and end between start and the text's end, then walks outward to the
// nearest digits. Example: in "abc 12:30 pm x" with match [4,9), no digit lies to the left, so
// left is "\n" + "abc "; none lies to the right, so right is " pm x" + "\n".
MatchContext GetMatchContext(std::string_view text, std::size_t start, std::size_t end) {
  MatchContext context;
  start = std::min(start, text.size());
  end = std::min(std::max(end, start), text.size());
  std::size_t left = start;
  while (left > 0 && !IsAsciiDigit(text[left - 1])) --left;
  if (left == 0) context.left = "\n";
  context.left.append(text.substr(left, start - left));
  std::size_t right = end;
  while (right < text.size() && !IsAsciiDigit(text[right])) ++right;
  context.right.assign(text.substr(end, right - end));
  if (right == text.size()) context.right += "\n";
  return context;
}

std::optional<std::string> FindDateAppearance(const std::string& line, const AppearPattern& pattern,
                                              AppearRegexSet& regexes, TextSpan* record_span) {
  // A null record_span makes the search write into a local span that is then dropped.
  TextSpan ignored;
  return FindAppearance(line, pattern, regexes, SearchKind::kDate,
                        record_span != nullptr ? record_span : &ignored);
}

std::optional<std::string> FindTimeAppearance(const std::string& line, const AppearPattern& pattern,
                                              AppearRegexSet& regexes, const TextSpan& date_span) {
  // A copy, so the time search never changes the caller's date span.
  TextSpan span = date_span;
  return FindAppearance(line, pattern, regexes, SearchKind::kTime, &span);
}

}  // namespace quorvane
