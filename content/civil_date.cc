/*
 * Converts between civil dates and a day count from 1970-01-01, using era arithmetic over 400-year
 * cycles of 146097 days. The checked year, month and day additions are built on top of that. Each
 * adder validates its input, computes in 64 bits, checks the result with IsCalendarValid and only
 * then writes the date.
 */
#include "content/civil_date.h"

namespace quorvane {
namespace {

// Also right for year 0 and negative years: -4 % 4 is 0, so -4 is leap.
bool IsLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Rounds toward minus infinity: FloorDiv(-1, 400) is -1 where -1 / 400 is 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsValid(const CivilDate& date) { return IsCalendarValid(date.year, date.month, date.day); }

}  // namespace

std::int32_t DaysInMonth(std::int64_t year, std::int32_t month) {
  static constexpr std::int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Returning 0 for a bad month makes every day fail the check in IsCalendarValid.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kLengths[month - 1];
}

bool IsCalendarValid(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (year < -kCalendarYearLimit || year > kCalendarYearLimit) return false;
  // The month is range-checked before the cast to 32 bits below.
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, static_cast<std::int32_t>(month));
}

std::int64_t DaysFromCivil(std::int64_t year, std::int32_t month, std::int32_t day) {
  // The year is counted from March, so January and February belong to the previous year and a leap
  // day falls at the end of it.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1970-01-01: y is 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080. 4 ×
  // 146097 + 135080 is 719468, which the subtraction brings to 0.
  return era * 146097 + day_of_era - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // For day 0: day_of_year is 306, so shifted_month is 10, which gives January 1.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<std::int32_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  date.month =
      static_cast<std::int32_t>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February move back into the following calendar year.
  date.year = static_cast<std::int32_t>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

std::int32_t WeekdayFromDays(std::int64_t days) {
  // days % 7 can be negative, and adding 11 keeps the sum positive. Day 0 gives 4 (Thursday) and
  // day -1 gives 3 (Wednesday).
  return static_cast<std::int32_t>(((days % 7) + 11) % 7);
}

bool AddYears(CivilDate& date, std::int64_t years) {
  if (!IsValid(date)) return false;
  const std::int64_t year = date.year + years;
  // 2024-02-29 plus one year fails because 2025 has no February 29.
  if (!IsCalendarValid(year, date.month, date.day)) return false;
  date.year = static_cast<std::int32_t>(year);
  return true;
}

bool AddMonths(CivilDate& date, std::int64_t months) {
  if (!IsValid(date)) return false;
  // January minus one month: zero_based is -1, so the floor gives the previous year and month 12.
  // 2024-01-31 plus one month fails, since the day is not clamped.
  const std::int64_t zero_based = date.month + months - 1;
  const std::int64_t year = date.year + FloorDiv(zero_based, 12);
  const std::int64_t month = zero_based - FloorDiv(zero_based, 12) * 12 + 1;
  if (!IsCalendarValid(year, month, date.day)) return false;
  date.year = static_cast<std::int32_t>(year);
  date.month = static_cast<std::int32_t>(month);
  return true;
}

bool AddDays(CivilDate& date, std::int64_t days) {
  if (!IsValid(date)) return false;
  const std::int64_t first = DaysFromCivil(-kCalendarYearLimit, 1, 1);
  const std::int64_t last = DaysFromCivil(kCalendarYearLimit, 12, 31);
  const std::int64_t start = DaysFromCivil(date.year, date.month, date.day);
  // Checked before adding, so that no offset can overflow or wrap the year.
  if (days < first - start || days > last - start) return false;
  const CivilDate result = CivilFromDays(start + days);
  // Checked again, because the year must still fit the 32-bit field.
  if (!IsValid(result)) return false;
  date = result;
  return true;
}

}  // namespace quorvane
