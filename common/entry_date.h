// Calendar checks and the date order of diary entries, whose "date" column
// holds "%Y-%m-%d %H:%M:%S" text.
#ifndef VELMORA_COMMON_ENTRY_DATE_H_
#define VELMORA_COMMON_ENTRY_DATE_H_

#include <cstdint>
#include <string_view>

namespace quorvane {

// Divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);

// year >= 1, month 1-12 and day within that month of that year.
bool IsValidDate(int year, int month, int day);

// Whether date text a is earlier than date text b. A text that does not read
// as "YYYY-MM-DD HH:MM:SS" (one- or two-digit fields and any run of white
// space between date and time are accepted; anything after the seconds is
// ignored) counts as 1970-01-01 00:00:00, so this is a strict weak ordering
// for every input and may be handed to std::sort.
bool IsDateTimeLess(std::string_view a, std::string_view b);

// The key IsDateTimeLess compares: seconds since 1970-01-01 00:00:00 of the
// text read as above, 0 when it does not read. For sorting many texts, each
// read once.
std::int64_t DateTimeOrderKey(std::string_view text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ENTRY_DATE_H_
