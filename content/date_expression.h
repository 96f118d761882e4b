// One date expression written in Japanese at a position of entry text:
// 3日前, 2週間後, 5月3日, 2024/5/3, 月曜日. The expression is recognised and
// its numbers reported; resolving it against a day is date_finder's job.
#ifndef VELMORA_CONTENT_DATE_EXPRESSION_H_
#define VELMORA_CONTENT_DATE_EXPRESSION_H_

#include <cstdint>

#include "content/char_list.h"
#include "content/html_tag.h"

namespace quorvane {

enum class DateExpressionKind : std::int32_t {
  kYearMonthDay = 0,  // year, month, day as written
  kMonthDay = 1,      // year 0
  kDay = 2,           // year and month 0
  kRelative = 3,      // years, months and days to add
  kWeekday = 4,       // day: 0 = Sunday to 6 = Saturday
};

struct DateExpression {
  std::int64_t end = -1;  // last position of the expression
  DateExpressionKind kind = DateExpressionKind::kYearMonthDay;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};

// A run of ASCII or full-width digits from position, inline tags (and, with
// skip_spaces, " " elements) passed over, read as a signed 32-bit decimal.
// False when there is no digit or the value does not fit; *last receives the
// last position used (possibly the ">" of a trailing inline tag).
bool ReadNumberAt(const HtmlText& list, std::int64_t position, bool skip_spaces, std::int64_t* last,
                  std::int32_t* value);

// The expression that starts at position, or false. Values come out as
// written, without range tests.
bool MatchDateExpression(const HtmlText& list, std::int64_t position, DateExpression* result);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_DATE_EXPRESSION_H_
