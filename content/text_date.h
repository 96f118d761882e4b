// Dates and clock times written freely in imported text: heading lines of
// text diaries, the date texts of JSON entries, the creation stamps of a
// social-network archive. A fixed series of forms is tried in order and the
// first that yields a valid value wins.
#ifndef VELMORA_CONTENT_TEXT_DATE_H_
#define VELMORA_CONTENT_TEXT_DATE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/regex_matcher.h"

namespace quorvane {

// Smallest unit first: the import code relies on this field order. When
// found is false the numbers mean nothing.
struct TextDate {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  bool found = false;
};

struct TextTime {
  std::int32_t second = 0;
  std::int32_t minute = 0;
  std::int32_t hour = 0;
  bool found = false;
};

// The strict stamp and date formats first, then English month names,
// Japanese eras and numeric dates (year first, then month or day first).
// Any proleptic Gregorian date the calendar code accepts counts.
TextDate ParseDateFromText(const std::u16string& text);

// 12-hour times with a morning or afternoon marker before or after, then a
// plain 24-hour time.
TextTime ParseTimeFromText(const std::u16string& text);

// Full-width digits, "/", "." and the dash forms to ASCII and the
// ideographic space to a blank; every other unit unchanged.
std::u16string NormalizeWideText(std::u16string_view text);

// 1-12 for an English month name, full or abbreviated ("sept" too), ASCII
// case ignored and one trailing "." allowed; -1 otherwise.
int MonthNameToNumber(std::u16string name);

// The decimal value of a match group (1-based), -1 when the group took no
// part in the match or is empty.
int MatchGroupToInt(const RegexMatch& match, std::size_t group);

// The strict formats alone: "%a %b %d %T %z %Y" (the UTC day of the stamp,
// text after the year ignored) and the same with %e, then "%Y-%m-%d",
// "%Y/%m/%d", "%Y.%m.%d" and "%Y年%m月%d日" holding the whole text apart from
// trailing white space.
TextDate ParseDateString(const std::u16string& text);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_TEXT_DATE_H_
