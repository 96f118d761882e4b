// Whether a matched text can be a diary date or a clock time: the tests that
// keep a heading candidate and that the appearance search applies.
#ifndef VELMORA_IMPORT_DATE_TEXT_TESTS_H_
#define VELMORA_IMPORT_DATE_TEXT_TESTS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// The value of the first four ASCII digits in a row (the first four of a
// longer run); -1 when there are none.
std::int32_t FirstFourDigitNumber(std::string_view text);

// No four-digit number below 1900; a written year-month-day (with 年月日 or
// "-", "/", ".") must be a real calendar day; otherwise a four-digit number
// must be present.
bool IsPlausibleDateText(const std::string& text);

// h:mm, h:mm:ss, with an optional AM or PM: minutes and seconds up to 59,
// hours up to 23, or 1 to 12 with AM or PM.
bool IsPlausibleTimeText(const std::string& text);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_DATE_TEXT_TESTS_H_
