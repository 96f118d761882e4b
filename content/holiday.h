// The day on which an anniversary falls in a given year.
#ifndef VELMORA_CONTENT_HOLIDAY_H_
#define VELMORA_CONTENT_HOLIDAY_H_

#include <cstdint>

#include "content/calendar_rules.h"

namespace quorvane {

// Whether an available rule falls in year, by its first enactment whose
// years cover it: the stored month and day (unchecked), the nth or last
// weekday of a month (a fifth weekday the month lacks runs into the next
// month), or the vernal or autumnal equinox day. An enactment whose month is
// outside 1-12 or whose weekday is outside 0-7 never falls.
bool IsHoliday(const AnniversaryRule& rule, std::int32_t year, std::int32_t* month,
               std::int32_t* day);

// The day of March (vernal) or September (autumnal) of the equinox in
// Japan Standard Time: the published days from 1900 to 2099, and a linear
// approximation around 2000 for other years.
std::int32_t EquinoxDay(std::int64_t year, bool vernal);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_HOLIDAY_H_
