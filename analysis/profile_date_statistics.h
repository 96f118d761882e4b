// The statistics of the user profile that SQL takes from the entries' dates,
// lengths and lines. Each runs its own statement; each first asks the stop
// test and gives its empty value when it is true. Dates are the stored local
// date and time texts, never converted between time zones.
#ifndef VELMORA_ANALYSIS_PROFILE_DATE_STATISTICS_H_
#define VELMORA_ANALYSIS_PROFILE_DATE_STATISTICS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/profile_rows.h"

namespace quorvane {

std::string FirstDate(const ProfileScope& scope);
std::string LastDate(const ProfileScope& scope);
// Distinct calendar days.
std::int32_t CountDates(const ProfileScope& scope);
// Entries with a date.
std::int32_t CountArticles(const ProfileScope& scope);
// Entries with a drawing (an empty drawing counts).
std::int32_t CountDrawings(const ProfileScope& scope);

struct BusiestDay {
  std::int32_t count = 0;
  std::string day;  // YYYY-MM-DD; SQLite's order decides a tie
};
BusiestDay MostWrittenDate(const ProfileScope& scope);

// The most entries that follow one another in date order on one day.
std::int32_t LongestSameDateRun(const ProfileScope& scope);

// Seconds since 1970-01-01 00:00:00 of a "%Y-%m-%d %H:%M:%S" text (or of its
// date part alone), counted on the civil calendar: no time zone, no
// daylight-saving step, so two days always lie a whole number of days
// apart. Nothing when a field does not read.
std::optional<std::int64_t> ParseProfileDateTime(std::string_view text);

// The longest run of whole days without an entry: between two writing days,
// or between the last one and `now` ("%Y-%m-%d %H:%M:%S", local), today not
// counted. A day text that does not read counts as 1970-01-01.
std::int32_t LongestBlank(const ProfileScope& scope, std::string_view now);

// Entries per hour (24), month (12, January first) and weekday (7, Sunday
// first). Empty when the stop test was true at the start; counted so far
// when it became true later.
std::vector<std::uint64_t> CountByHour(const ProfileScope& scope);
std::vector<std::uint64_t> CountByMonth(const ProfileScope& scope);
std::vector<std::uint64_t> CountByWeekday(const ProfileScope& scope);

// Mean length in characters (without U+200D and U+FE0F); 0 with no entry.
std::uint64_t AverageLength(const ProfileScope& scope);

struct LineStatistics {
  std::string most_date;
  std::uint64_t most = 0;
  std::string fewest_date;
  std::optional<std::uint64_t> fewest;  // none when no entry was read
  std::uint64_t total = 0;
};
// Lines per entry: its line feeds plus one, 0 for a NULL text. Ties keep
// the entry the table returns first.
LineStatistics CountLines(const ProfileScope& scope);

struct ArticleLength {
  std::int32_t length = 0;
  std::string date;
};
// A NULL text is the shortest, of length 0.
ArticleLength ShortestArticle(const ProfileScope& scope);
ArticleLength LongestArticle(const ProfileScope& scope);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PROFILE_DATE_STATISTICS_H_
