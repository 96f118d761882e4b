/*
 * Turns date-time text into a sortable count of seconds. DateTimeReader reads the text field by
 * field, and std::chrono converts the date. Text that does not read as a valid date and time gets
 * key 0, the same as 1970-01-01 00:00:00, so it sorts after earlier dates and ties with that
 * moment.
 */
#include "common/entry_date.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvane {

namespace {

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12 because it indexes the table; both callers here check the range
  // first.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads the text field by field, the way a stream reads "%Y-%m-%d %H:%M:%S".
class DateTimeReader {
 public:
  explicit DateTimeReader(std::string_view text) : text_(text) {}

  // Seconds since 1970-01-01 00:00:00, no time zone; nothing when the text
  // does not hold a valid date and time.
  std::optional<std::int64_t> Read() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Number(4, &year) || !Literal('-') || !Number(2, &month) || !Literal('-') ||
        !Number(2, &day)) {
      return std::nullopt;
    }
    // Zero or more whitespace characters may sit between date and time, so the day and the hour
    // may also touch.
    SkipWhitespace();
    if (!Number(2, &hour) || !Literal(':') || !Number(2, &minute) || !Literal(':') ||
        !Number(2, &second)) {
      return std::nullopt;
    }
    // Field widths are upper limits only, so "2024-1-5 3:4:5" passes; any text after the seconds
    // is ignored.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
      return std::nullopt;
    }
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    // For 1970-01-02 00:00:01 the day count is 1, which gives 86400 + 1 = 86401.
    return static_cast<std::int64_t>(date.time_since_epoch().count()) * 86400 + hour * 3600 +
           minute * 60 + second;
  }

 private:
  // One to max_digits decimal digits.
  bool Number(int max_digits, int* value) {
    int digits = 0;
    *value = 0;
    // Stops at max_digits even when more digits follow, and leaves those digits for the next step
    // to reject.
    while (digits < max_digits && position_ < text_.size() && text_[position_] >= '0' &&
           text_[position_] <= '9') {
      *value = *value * 10 + (text_[position_] - '0');
      ++position_;
      ++digits;
    }
    return digits > 0;
  }

  bool Literal(char c) {
    if (position_ >= text_.size() || text_[position_] != c) return false;
    ++position_;
    return true;
  }

  void SkipWhitespace() {
    while (position_ < text_.size() &&
           (text_[position_] == ' ' || (text_[position_] >= '\t' && text_[position_] <= '\r'))) {
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::int64_t DateTimeOrderKey(std::string_view text) {
  return DateTimeReader(text).Read().value_or(0);
}

// By these rules 1900 is not a leap year and 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(year, month);
}

bool IsDateTimeLess(std::string_view a, std::string_view b) {
  return DateTimeOrderKey(a) < DateTimeOrderKey(b);
}

}  // namespace quorvane
