/*
 * Judges whether matched text can be a diary date or a clock time. FirstFourDigitNumber finds the
 * first run of four ASCII digits and serves as the year check. IsPlausibleDateText adds a calendar
 * check on the first year-month-day match it finds. IsPlausibleTimeText range-checks an h:mm or
 * h:mm:ss match with an optional AM or PM. The three expressions are compiled once per thread
 * through Expressions().
 */
#include "import/date_text_tests.h"

#include "common/regex_matcher.h"
#include "content/text_date.h"
#include "import/file_date_patterns.h"

namespace quorvane {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A compiled matcher serves one thread at a time and two analyses may run at
// once, so each thread compiles these fixed expressions once for itself.
struct MatchTextExpressions {
  RegexMatcher kanji_date;
  RegexMatcher numeric_date;
  RegexMatcher time;

  MatchTextExpressions() {
    kanji_date.Compile("([0-9]{4})年\\s*([0-9]{1,2})月\\s*([0-9]{1,2})日", kRegexExtended);
    numeric_date.Compile("([0-9]{4})[-/\\.]([0-9]{1,2})[-/\\.]([0-9]{1,2})", kRegexExtended);
    time.Compile("\\b([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?\\s*(AM|PM)?\\b",
                 kRegexExtended | kRegexIgnoreCase);
  }
};

const MatchTextExpressions& Expressions() {
  thread_local const MatchTextExpressions expressions;
  return expressions;
}

}  // namespace

std::int32_t FirstFourDigitNumber(std::string_view text) {
  int run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A non-digit resets the run. In "12a3456" the run first reaches 4 at '6', giving 3456. In
    // "123456" the function returns 1234 at the fourth digit.
    run = IsAsciiDigit(text[i]) ? run + 1 : 0;
    if (run == 4) {
      std::int32_t value = 0;
      // Index i is the fourth digit of the run, so the digits read are i-3 through i.
      for (std::size_t k = i - 3; k <= i; ++k) value = value * 10 + (text[k] - '0');
      return value;
    }
  }
  return -1;
}

bool IsPlausibleDateText(const std::string& text) {
  const std::int32_t year = FirstFourDigitNumber(text);
  // Any leading four-digit number below 1900 rejects the text before the patterns are tried, so
  // "1850/01/02" fails here. Only the first such run is checked.
  if (year != -1 && year < 1900) return false;
  const MatchTextExpressions& e = Expressions();
  RegexMatch match;
  // The kanji form is tried first, and only the first match is validated. So "2021/02/30" is false
  // even though it holds a year.
  if (e.kanji_date.Search(text, 0, &match) || e.numeric_date.Search(text, 0, &match)) {
    return IsValidCalendarDate(MatchGroupToInt(match, 1), MatchGroupToInt(match, 2),
                               MatchGroupToInt(match, 3));
  }
  // Text with no year-month-day match is plausible only if it holds a four-digit number: "2021.04"
  // passes, "April 5" fails.
  return year != -1;
}

bool IsPlausibleTimeText(const std::string& text) {
  RegexMatch match;
  if (!Expressions().time.Search(text, 0, &match)) return false;
  const int hour = MatchGroupToInt(match, 1);
  const int minute = MatchGroupToInt(match, 2);
  const int second =
      match.groups.size() > 3 && !match.groups[3].empty() ? MatchGroupToInt(match, 4) : 0;
  // Minutes and seconds need only an upper bound, since the pattern allows at most two digits.
  if (minute > 59 || second > 59) return false;
  const bool meridiem = match.groups.size() > 4 && !match.groups[4].empty();
  // With AM or PM the hour must be 1 to 12, so "0:30 PM" fails. Without it the hour must be 0 to
  // 23, so "24:00" fails.
  return meridiem ? hour >= 1 && hour <= 12 : hour <= 23;
}

}  // namespace quorvane
