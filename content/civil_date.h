// Day arithmetic on the proleptic Gregorian calendar, without time zones.
// Everything is computed in 64 bits; results outside the calendar the
// date expressions accept (years -32767 to 32767) are refused.
#ifndef VELMORA_CONTENT_CIVIL_DATE_H_
#define VELMORA_CONTENT_CIVIL_DATE_H_

#include <cstdint>

namespace quorvane {

struct CivilDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

inline constexpr std::int64_t kCalendarYearLimit = 32767;

std::int32_t DaysInMonth(std::int64_t year, std::int32_t month);

// Year within +-32767 (year 0 and negative years allowed), month 1-12 and
// the day within the month.
bool IsCalendarValid(std::int64_t year, std::int64_t month, std::int64_t day);

// Days since 1970-01-01 (a Thursday) and back; month must be 1-12.
std::int64_t DaysFromCivil(std::int64_t year, std::int32_t month, std::int32_t day);
CivilDate CivilFromDays(std::int64_t days);
// 0 = Sunday to 6 = Saturday.
std::int32_t WeekdayFromDays(std::int64_t days);

// Each works on a calendar-valid date and succeeds only when the result is
// calendar-valid too; on failure the date is left unchanged. Months carry
// into the year without clamping the day to the month's end.
bool AddYears(CivilDate& date, std::int64_t years);
bool AddMonths(CivilDate& date, std::int64_t months);
bool AddDays(CivilDate& date, std::int64_t days);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_CIVIL_DATE_H_
