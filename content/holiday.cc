/*
 * Finds the month and day on which an anniversary rule falls in a year. IsHoliday takes the first
 * enactment whose year range covers the year. It then resolves that enactment by a fixed month and
 * day, by an nth or last weekday computed on serial day numbers, or by an equinox type that
 * EquinoxDay turns into a day of March or September.
 */
#include "content/holiday.h"

#include <cmath>

#include "common/case_fold.h"
#include "content/civil_date.h"

namespace quorvane {
namespace {

constexpr double kTropicalYearFraction = 0.242194;

// A missing start or end leaves that side of the range open. Enactments are tried in stored order,
// so the first cover wins even when a later one also covers the year.
const AnniversaryEnactment* CoveringEnactment(const AnniversaryRule& rule, std::int32_t year) {
  for (const AnniversaryEnactment& e : rule.enactments) {
    if (e.has_start && year < e.start) continue;
    if (e.has_end && year > e.end) continue;
    return &e;
  }
  return nullptr;
}

bool NthWeekday(std::int32_t year, std::int32_t month, std::int32_t nth, std::int32_t week,
                std::int32_t* out_month, std::int32_t* out_day) {
  if (month < 1 || month > 12 || week < 0 || week > 7) return false;
  // Week 7 folds to 0, so both name the same weekday.
  const std::int32_t weekday = week % 7;
  std::int64_t days;
  // nth 1 to 5 counts from the first of the month. For example, for Monday (1) in July 2024, July
  // 1 is a Monday, so the offset is 0, and adding 14 days gives July 15. Any other nth, including
  // 0 and negatives, takes the last such weekday.
  if (nth >= 1 && nth <= 5) {
    const std::int64_t first = DaysFromCivil(year, month, 1);
    days = first + (weekday - WeekdayFromDays(first) + 7) % 7 + (nth - 1) * 7;
  } else {
    const std::int64_t last = DaysFromCivil(year, month, DaysInMonth(year, month));
    // May 2024 ends on Friday the 31st, so for Sunday (0) this steps back (5 - 0 + 7) % 7 = 5 days
    // to May 26.
    days = last - (WeekdayFromDays(last) - weekday + 7) % 7;
  }
  const CivilDate date = CivilFromDays(days);
  *out_month = date.month;
  *out_day = date.day;
  return true;
}

}  // namespace

std::int32_t EquinoxDay(std::int64_t year, bool vernal) {
  if (year >= 1900 && year <= 2099) {
    // The almanac's fit to the published days: one pair of constants per
    // period, counted from 1980, with the leap-day count from 1983 before
    // 1980. Integer parts truncate toward zero, as the almanac's do.
    const double t = static_cast<double>(year - 1980);
    const bool early = year < 1980;
    const double base = vernal ? (early ? 20.8357 : 20.8431) : (early ? 23.2588 : 23.2488);
    const double leap_days = std::trunc(static_cast<double>(year - (early ? 1983 : 1980)) / 4.0);
    // For the 2024 vernal equinox: t = 44 and leap_days = 11, so 20.8431 + 10.6565 - 11 = 20.50,
    // which truncates to 20.
    return static_cast<std::int32_t>(std::trunc(base + kTropicalYearFraction * t - leap_days));
  }
  const double t = static_cast<double>(year - 2000);
  const float drift = static_cast<float>(t * kTropicalYearFraction);
  const double base = vernal ? 20.69115 : 23.09;
  return static_cast<std::int32_t>(
      std::trunc(static_cast<double>(drift) + base - std::trunc(t * 0.25)));
}

bool IsHoliday(const AnniversaryRule& rule, std::int32_t year, std::int32_t* month,
               std::int32_t* day) {
  if (!rule.available) return false;
  const AnniversaryEnactment* e = CoveringEnactment(rule, year);
  if (e == nullptr) return false;
  // A full date is tried before the weekday fields, and both are tried before the type, so an
  // enactment with a month and day ignores its type.
  if (e->has_month && e->has_day) {
    *month = e->month;
    *day = e->day;
    return true;
  }
  if (e->has_month && e->has_nth && e->has_week) {
    return NthWeekday(year, e->month, e->nth, e->week, month, day);
  }
  const bool vernal = EqualsIgnoreCaseW(e->type, u"vernal-equinox-day");
  if (!vernal && !EqualsIgnoreCaseW(e->type, u"autumnal-equinox-day")) return false;
  *month = vernal ? 3 : 9;
  *day = EquinoxDay(year, vernal);
  return true;
}

}  // namespace quorvane
