/*
 * Reads stored dates by their shape only and writes them back with fixed-width fields. Matches
 * checks a text against a template of 'd' digit slots and literal separators, then Number turns
 * each fixed slice into an integer; no range check follows, so a month of 13 is kept. The writers
 * pad every field except the year to two digits. ExportDateRange builds a WHERE clause whose
 * placeholders Bind fills in the same order.
 */
#include "export/export_dates.h"

#include <time.h>

#include "core/sql_statement.h"

namespace quorvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must already have checked that the slice holds only digits; "0999" over four digits
// gives 999.
std::int32_t Number(std::string_view text, std::size_t offset, std::size_t length) {
  std::int32_t value = 0;
  for (std::size_t i = offset; i < offset + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// `pattern` holds 'd' where a digit belongs and the separator itself elsewhere.
bool Matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == 'd' ? !IsDigit(text[i]) : text[i] != pattern[i]) return false;
  }
  return true;
}

std::string TwoDigits(std::int32_t value) {
  // 7 becomes "07"; values of 100 or more, and negative values, pass through unpadded.
  return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace

std::string ExportDateRange::WhereClause() const {
  std::string clause;
  if (!from.empty()) clause = " WHERE date >= ?";
  // When the lower bound exists it is always placeholder 1, which is the order Bind follows.
  if (!to.empty()) clause += clause.empty() ? " WHERE date <= ?" : " AND date <= ?";
  return clause;
}

bool ExportDateRange::Bind(SqlStatement& statement) const {
  int index = 1;
  if (!from.empty() && !statement.BindText(index++, from)) return false;
  // index is 2 here only when a lower bound was bound; otherwise it is still 1.
  if (!to.empty() && !statement.BindText(index, to)) return false;
  return true;
}

YmdDateTime ParseYmdDate(std::string_view text) {
  YmdDateTime date;
  if (!Matches(text, "dddd-dd-dd")) return date;
  date.year = Number(text, 0, 4);
  date.month = Number(text, 5, 2);
  date.day = Number(text, 8, 2);
  date.valid = true;
  return date;
}

YmdDateTime ParseYmdDateTime(std::string_view text) {
  YmdDateTime date;
  if (!Matches(text, "dddd-dd-dd dd:dd:dd")) return date;
  // The first 10 bytes already matched the date shape, so this sets valid and it stays true.
  date = ParseYmdDate(text.substr(0, 10));
  date.hour = Number(text, 11, 2);
  date.minute = Number(text, 14, 2);
  date.second = Number(text, 17, 2);
  return date;
}

std::string MonthText(const YmdDateTime& date) {
  return std::to_string(date.year) + "-" + TwoDigits(date.month);
}

std::string DayText(const YmdDateTime& date) { return MonthText(date) + "-" + TwoDigits(date.day); }

std::string NormalisedDateTimeText(const YmdDateTime& date) {
  return DayText(date) + " " + TwoDigits(date.hour) + ":" + TwoDigits(date.minute) + ":" +
         TwoDigits(date.second);
}

YmdDateTime LocalDateTimeNow() {
  const time_t now = ::time(nullptr);
  struct tm local = {};
  YmdDateTime date;
  // On failure every field stays zero and valid stays false.
  if (::localtime_r(&now, &local) == nullptr) return date;
  // struct tm counts years from 1900 and months from 0.
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
  date.valid = true;
  return date;
}

std::string StampText(const YmdDateTime& local) {
  return DayText(local) + " " + TwoDigits(local.hour) + "." + TwoDigits(local.minute) + "." +
         TwoDigits(local.second);
}

}  // namespace quorvane
