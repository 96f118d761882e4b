/*
 * Computes the profile statistics about dates, lengths and lines, mostly as single SQL aggregates
 * or row scans over logs through FirstProfileText, FirstProfileInt and ForEachProfileRow. The
 * hour, month and weekday histograms share CountPeriods, which maps each strftime text to a
 * counter index. Gap lengths use ParseProfileDateTime, a civil-calendar parser that turns a date
 * text into seconds, so two day texts always differ by whole days. Every function that takes a
 * scope checks the stop test first and returns early.
 */
#include "analysis/profile_date_statistics.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>

#include "content/civil_date.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Reads the decimal text of a period column; nothing when it is no number.
std::optional<std::int64_t> PeriodValue(sqlite3_stmt* statement) {
  const std::optional<std::string_view> text = ColumnText(statement, 0);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  // from_chars accepts a leading minus but no plus sign or spaces, and the end check rejects
  // trailing characters. So "07" reads 7, and "7x" reads nothing.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Counts each row's period value v into counter v - first, when in range.
std::vector<std::uint64_t> CountPeriods(const ProfileScope& scope, const std::string& sql,
                                        std::size_t counters, std::int64_t first) {
  if (scope.cancelled()) return {};
  std::vector<std::uint64_t> counts(counters, 0);
  ForEachProfileRow(scope, sql, [&](sqlite3_stmt* statement) {
    const std::optional<std::int64_t> value = PeriodValue(statement);
    // The subtraction is done in int64 before the range test. For months, first is 1 and counters
    // is 12, so "12" goes to index 11, and "00" or "13" are dropped.
    if (!value || *value < first || *value - first >= static_cast<std::int64_t>(counters)) return;
    ++counts[static_cast<std::size_t>(*value - first)];
  });
  return counts;
}

// Reads one to `max_digits` decimal digits.
bool ReadNumber(std::string_view text, std::size_t& position, std::size_t max_digits, int& value) {
  std::size_t digits = 0;
  value = 0;
  // At most max_digits digits are taken. A year written "20245-..." reads 2024, and the following
  // '-' check then fails on the 5.
  while (digits < max_digits && position < text.size() && text[position] >= '0' &&
         text[position] <= '9') {
    value = value * 10 + (text[position++] - '0');
    ++digits;
  }
  return digits > 0;
}

bool ReadLiteral(std::string_view text, std::size_t& position, char c) {
  if (position >= text.size() || text[position] != c) return false;
  ++position;
  return true;
}

// Whole days from `earlier` to `later`, truncated toward zero.
std::int64_t DaysBetween(std::string_view earlier, std::string_view later) {
  const std::int64_t seconds =
      ParseProfileDateTime(later).value_or(0) - ParseProfileDateTime(earlier).value_or(0);
  return seconds / kSecondsPerDay;
}

ArticleLength OneArticleLength(const ProfileScope& scope, const std::string& sql) {
  if (scope.cancelled()) return {};
  ArticleLength result;
  SqlStatement statement(scope.db, sql);
  // With a failed statement or no row, the zero length and the empty date of the default are
  // returned.
  if (statement.ok() && statement.StepRetryingBusy() == SQLITE_ROW) {
    result.length = sqlite3_column_int(statement.get(), 0);
    result.date = std::string(ColumnText(statement.get(), 1).value_or(std::string_view()));
  }
  return result;
}

}  // namespace

std::string FirstDate(const ProfileScope& scope) {
  return scope.cancelled() ? std::string() : FirstProfileText(scope, "SELECT MIN(date) FROM logs;");
}

std::string LastDate(const ProfileScope& scope) {
  return scope.cancelled() ? std::string() : FirstProfileText(scope, "SELECT MAX(date) FROM logs;");
}

std::int32_t CountDates(const ProfileScope& scope) {
  return scope.cancelled() ? 0
                           : FirstProfileInt(scope, "SELECT COUNT(DISTINCT DATE(date)) FROM logs;");
}

std::int32_t CountArticles(const ProfileScope& scope) {
  return scope.cancelled() ? 0 : FirstProfileInt(scope, "SELECT COUNT(date) FROM logs;");
}

std::int32_t CountDrawings(const ProfileScope& scope) {
  return scope.cancelled() ? 0 : FirstProfileInt(scope, "SELECT COUNT(svg) FROM logs;");
}

BusiestDay MostWrittenDate(const ProfileScope& scope) {
  BusiestDay result;
  if (scope.cancelled()) return result;
  {
    SqlStatement day(scope.db,
                     "SELECT DATE(date) FROM logs GROUP BY DATE(date) "
                     "ORDER BY COUNT(DATE(date)) DESC LIMIT 1;");
    if (!day.ok()) return result;
    if (day.StepRetryingBusy() == SQLITE_ROW) {
      result.day = std::string(ColumnText(day.get(), 0).value_or(std::string_view()));
    }
  }
  // The count comes from a second query for the chosen day, because the grouping query returns
  // only the day.
  SqlStatement count(scope.db, "SELECT COUNT(date) FROM logs WHERE DATE(date) = ?;");
  if (count.ok() && count.BindText(1, result.day) && count.StepRetryingBusy() == SQLITE_ROW) {
    result.count = sqlite3_column_int(count.get(), 0);
  }
  return result;
}

std::int32_t LongestSameDateRun(const ProfileScope& scope) {
  if (scope.cancelled()) return 0;
  std::string previous;
  std::int32_t run = 0;
  std::int32_t best = 0;
  ForEachProfileRow(scope, "SELECT DATE(date) FROM logs ORDER BY date;",
                    [&](sqlite3_stmt* statement) {
                      const std::optional<std::string_view> day = ColumnText(statement, 0);
                      if (!day) return;
                      // Rows arrive in date order, so entries of one day are adjacent. Days A, A,
                      // B, A, A give runs of 2, 1 and 2, and the result is 2.
                      if (*day == previous) {
                        ++run;
                        return;
                      }
                      // best is updated only when a run ends, so the final run is compared after
                      // the loop.
                      best = std::max(best, run);
                      run = 1;
                      previous = *day;
                    });
  return std::max(best, run);
}

std::optional<std::int64_t> ParseProfileDateTime(std::string_view text) {
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, at, 4, year) || !ReadLiteral(text, at, '-') ||
      !ReadNumber(text, at, 2, month) || !ReadLiteral(text, at, '-') ||
      !ReadNumber(text, at, 2, day)) {
    return std::nullopt;
  }
  // Anything after the date must be optional white space and a full H:M:S time. A 'T' separator
  // fails because it is no digit, and so does trailing white space with no time after it.
  if (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    if (!ReadNumber(text, at, 2, hour) || !ReadLiteral(text, at, ':') ||
        !ReadNumber(text, at, 2, minute) || !ReadLiteral(text, at, ':') ||
        !ReadNumber(text, at, 2, second)) {
      return std::nullopt;
    }
  }
  // Day 31 passes for any month and second 60 for a leap second. E.g. day 31 of a 28-day February
  // becomes the first of February plus 30 days, which is March 3.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  // A day past the month's end runs on into the next month, as the calendar
  // conversion of the C library does.
  return DaysFromCivil(year, month, 1) * kSecondsPerDay + (day - 1) * kSecondsPerDay + hour * 3600 +
         minute * 60 + second;
}

std::int32_t LongestBlank(const ProfileScope& scope, std::string_view now) {
  if (scope.cancelled()) return 0;
  std::int64_t longest = 0;
  std::optional<std::string> previous;
  ForEachProfileRow(scope, "SELECT DISTINCT DATE(date) FROM logs ORDER BY date;",
                    [&](sqlite3_stmt* statement) {
                      const std::optional<std::string_view> day = ColumnText(statement, 0);
                      if (!day) return;
                      if (previous) {
                        // Consecutive days give 1 and add nothing. The 1st and the 4th of a month
                        // give 3, so two blank days.
                        const auto days = static_cast<std::int32_t>(DaysBetween(*previous, *day));
                        if (days > 1) longest = std::max<std::int64_t>(longest, days - 1);
                      }
                      previous = std::string(*day);
                    });
  if (previous) {
    // now carries a time, but only whole days count. Last entry on the 1st and now at 10:00 on the
    // 4th give 3 days, minus one for today, so two blank days.
    const std::int64_t days = DaysBetween(*previous, now);
    if (days > 1) longest = std::max(longest, days - 1);
  }
  return static_cast<std::int32_t>(longest);
}

std::vector<std::uint64_t> CountByHour(const ProfileScope& scope) {
  return CountPeriods(scope, "SELECT strftime('%H', date) FROM logs;", 24, 0);
}

std::vector<std::uint64_t> CountByMonth(const ProfileScope& scope) {
  return CountPeriods(scope, "SELECT strftime('%m', date) FROM logs;", 12, 1);
}

std::vector<std::uint64_t> CountByWeekday(const ProfileScope& scope) {
  return CountPeriods(scope, "SELECT strftime('%w', date) FROM logs;", 7, 0);
}

std::uint64_t AverageLength(const ProfileScope& scope) {
  if (scope.cancelled()) return 0;
  std::uint64_t sum = 0;
  std::uint64_t rows = 0;
  ForEachProfileRow(
      scope, "SELECT CHARACTER_LENGTH(text) FROM logs;", [&](sqlite3_stmt* statement) {
        // The value is widened to int64 before the unsigned cast. A NULL text reads as 0 and adds
        // nothing, yet it still counts as a row in the mean.
        sum +=
            static_cast<std::uint64_t>(static_cast<std::int64_t>(sqlite3_column_int(statement, 0)));
        ++rows;
      });
  return rows == 0 ? 0 : sum / rows;
}

LineStatistics CountLines(const ProfileScope& scope) {
  LineStatistics result;
  if (scope.cancelled()) {
    result.fewest = 0;
    return result;
  }
  // The line count is the drop in length when line feeds are removed, plus one: a text with two
  // line feeds gives 3 lines. A NULL text makes the expression NULL, read as 0.
  ForEachProfileRow(
      scope,
      "SELECT CHARACTER_LENGTH(text) - CHARACTER_LENGTH(REPLACE(text, '\n', '')) + 1, date "
      "FROM logs;",
      [&](sqlite3_stmt* statement) {
        const auto lines =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(sqlite3_column_int(statement, 0)));
        const std::optional<std::string_view> date = ColumnText(statement, 1);
        // Strict comparisons keep the first entry met when counts tie.
        if (!result.fewest || lines < *result.fewest) {
          result.fewest = lines;
          if (date) result.fewest_date = *date;
        }
        if (lines > result.most) {
          result.most = lines;
          if (date) result.most_date = *date;
        }
        result.total += lines;
      });
  return result;
}

ArticleLength ShortestArticle(const ProfileScope& scope) {
  // LIMIT 1 keeps a single row, so among equal lengths SQLite's order decides which entry is
  // returned.
  return OneArticleLength(scope,
                          "SELECT CHARACTER_LENGTH(text), date FROM logs "
                          "ORDER BY CHARACTER_LENGTH(text) ASC LIMIT 1;");
}

ArticleLength LongestArticle(const ProfileScope& scope) {
  return OneArticleLength(scope,
                          "SELECT CHARACTER_LENGTH(text), date FROM logs "
                          "ORDER BY CHARACTER_LENGTH(text) DESC LIMIT 1;");
}

}  // namespace quorvane
