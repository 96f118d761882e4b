// The date texts of an export: the range the page asks for, the stamp that
// names a run's files, and the two readers of stored dates with the
// normalised text written into per-day files and text headers.
#ifndef VELMORA_EXPORT_EXPORT_DATES_H_
#define VELMORA_EXPORT_EXPORT_DATES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

class SqlStatement;

// The bounds as given (UTF-8); an empty bound is no bound. They compare as
// text with the stored "YYYY-MM-DD HH:MM:SS" dates.
struct ExportDateRange {
  std::string from;
  std::string to;

  // " WHERE date >= ?", " WHERE date <= ?", both joined by " AND", or "".
  std::string WhereClause() const;
  // Binds the bounds WhereClause names, from parameter 1; false when a bind fails.
  bool Bind(SqlStatement& statement) const;
};

// Fields of a calendar date and time as read, without range checks.
struct YmdDateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  bool valid = false;
};

// "YYYY-MM-DD" exactly (10 bytes, digits and two "-"); 2024-13-45 is valid.
YmdDateTime ParseYmdDate(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" exactly (19 bytes).
YmdDateTime ParseYmdDateTime(std::string_view text);

// The year in plain decimal, then two-digit fields: "999-01-02 03:04:05".
std::string NormalisedDateTimeText(const YmdDateTime& date);
// "999-01-02".
std::string DayText(const YmdDateTime& date);
// "999-01".
std::string MonthText(const YmdDateTime& date);

// Local time now, in whole seconds.
YmdDateTime LocalDateTimeNow();
// "2024-03-05 09.07.02": the stamp in a run's file and folder names.
std::string StampText(const YmdDateTime& local);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_DATES_H_
