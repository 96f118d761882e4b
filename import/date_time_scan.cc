/*
 * Advances the heading scan of an entry block by one line. Each line is searched with the state's
 * date pattern, then with its time pattern, and the time search skips the date's span. A line with
 * neither joins a rolling window of the last kKeptLines ordinary lines. A line with either becomes
 * a ScannedHeading that carries that window, takes the base date when no date was found and
 * "00:00:00" when no time was found, and clears the window. The state goes in and comes out by
 * value, so callers chain it across lines.
 */
#include "import/date_time_scan.h"

#include <optional>
#include <utility>

#include "common/regex_matcher.h"
#include "content/text_date.h"
#include "import/date_text_tests.h"
#include "import/file_date_patterns.h"

namespace quorvane {
namespace {

// A dated heading without a time moves the base date when its date is
// written with slashes.
struct SlashDateExpression {
  RegexMatcher matcher;
  SlashDateExpression() { matcher.Compile("([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})", kRegexExtended); }
};

// Compiled once per thread: a compiled expression serves one thread at a time.
const RegexMatcher& SlashDate() {
  thread_local const SlashDateExpression expression;
  return expression.matcher;
}

}  // namespace

DateTimeScanState ExtractDateTimeFromBlock(const std::string& line, DateTimeScanState state,
                                           AppearRegexSet& regexes) {
  TextSpan date_span;
  std::optional<std::string> date = FindDateAppearance(line, state.date, regexes, &date_span);
  std::optional<std::string> time = FindTimeAppearance(line, state.time, regexes, date_span);
  if (!date && !time) {
    if (state.lines.size() >= DateTimeScanState::kKeptLines) state.lines.erase(state.lines.begin());
    state.lines.push_back(line);
    return state;
  }
  ScannedHeading heading;
  if (date) {
    heading.date = std::move(*date);
  } else {
    // The base date parts are written without padding, so 2021, 4, 5 becomes "2021/4/5".
    heading.date = std::to_string(state.year) + "/" + std::to_string(state.month) + "/" +
                   std::to_string(state.day);
    state.usedBaseDate = true;
  }
  if (time) {
    // The blank separates the date from the time that follows. A heading without a time gets no
    // blank.
    heading.date += ' ';
    heading.noTime = false;
    heading.time = std::move(*time);
  } else {
    heading.noTime = true;
    heading.time = "00:00:00";
  }
  const std::int32_t year = FirstFourDigitNumber(heading.date);
  // A heading whose leading year is missing or below 1900 is dropped, but it still clears the
  // window below.
  if (year != -1 && year >= 1900) {
    heading.lines = state.lines;
    state.headings.push_back(heading);
  }
  RegexMatch match;
  // The base date moves only for a slash-written date on a heading without a time, and only when
  // it is a real calendar day. A dashed date, or a line with a time, leaves the base as it was.
  if (heading.noTime && year != -1 && SlashDate().Search(heading.date, 0, &match)) {
    const int y = MatchGroupToInt(match, 1), m = MatchGroupToInt(match, 2),
              d = MatchGroupToInt(match, 3);
    if (IsValidCalendarDate(y, m, d)) state.year = y, state.month = m, state.day = d;
  }
  state.lines.clear();
  return state;
}

}  // namespace quorvane
