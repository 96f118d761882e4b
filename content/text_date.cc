/*
 * Turns free text into a calendar date or a clock time. Dates first go through strict formats,
 * which FieldReader and ReadFormat read field by field from the UTF-16 text; a stamp is shifted by
 * its offset to its UTC day. When no strict format fits, the text is normalised, converted to
 * UTF-8 and searched with regular expressions that each thread compiles for itself, trying the
 * first match of each form in a fixed order. Times use only the regular expressions, with the
 * 12-hour forms tried before the plain 24-hour one. Every result must pass a calendar or range
 * test.
 */
#include "content/text_date.h"

#include <array>
#include <charconv>
#include <optional>

#include "common/text_conversion.h"
#include "content/civil_date.h"

namespace quorvane {
namespace {

// ---- The strict formats, read as the standard calendar parsing reads them.

constexpr std::array<std::u16string_view, 7> kWeekdayNames = {
    u"sunday", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday"};
constexpr std::array<std::u16string_view, 12> kMonthNames = {
    u"january", u"february", u"march",     u"april",   u"may",      u"june",
    u"july",    u"august",   u"september", u"october", u"november", u"december"};

// Only ASCII capitals are lowered, and adding 32 moves 'A'..'Z' onto 'a'..'z'. The name tables are
// lower case, so text units are folded before they are compared with them.
char16_t FoldAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// White space of the classic locale.
bool IsClassicSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

// A cursor over the text. Every read advances pos_ only past units it has already checked, so pos_
// never passes the end of the text.
class FieldReader {
 public:
  explicit FieldReader(std::u16string_view text) : text_(text) {}

  void SkipSpace() {
    while (pos_ < text_.size() && IsClassicSpace(text_[pos_])) ++pos_;
  }
  bool AtEndAfterSpace() {
    SkipSpace();
    return pos_ == text_.size();
  }

  bool Literal(char16_t unit) {
    if (pos_ >= text_.size() || text_[pos_] != unit) return false;
    ++pos_;
    return true;
  }

  // The index of the name written here, full or as its first three letters,
  // case ignored; the longer reading wins. -1 when none fits.
  template <std::size_t N>
  int Name(const std::array<std::u16string_view, N>& names) {
    // Length 0 stands for the whole name, so every full name is tried before any three-letter
    // prefix. This way "wednesday" is taken whole instead of as "wed" with "nesday" left behind.
    for (std::size_t length : {std::size_t{0}, std::size_t{3}}) {
      for (std::size_t i = 0; i < N; ++i) {
        const std::u16string_view name = length == 0 ? names[i] : names[i].substr(0, length);
        if (StartsHere(name)) {
          pos_ += name.size();
          return static_cast<int>(i);
        }
      }
    }
    return -1;
  }

  // One to max_digits decimal digits.
  bool Number(std::size_t max_digits, int* value) {
    std::size_t digits = 0;
    int result = 0;
    while (digits < max_digits && pos_ < text_.size() && text_[pos_] >= u'0' &&
           text_[pos_] <= u'9') {
      // The digit count is capped, so with max_digits 4 the text "20245" reads as 2024 and leaves
      // "5" for the next read.
      result = result * 10 + (text_[pos_] - u'0');
      ++pos_;
      ++digits;
    }
    *value = result;
    // With no digit, the value is 0, the cursor stays put and the read fails.
    return digits > 0;
  }

  // [+|-]hh[mm] in minutes east of UTC.
  bool Offset(int* minutes) {
    // The sign is optional and a missing sign means east, so "0900" reads as +540 minutes.
    int sign = 1;
    if (Literal(u'-')) {
      sign = -1;
    } else {
      Literal(u'+');
    }
    int hours = 0;
    // The hours need exactly two digits, so "+9" fails here.
    if (!ExactDigits(2, &hours) || hours > 23) return false;
    int extra = 0;
    // The minutes are read only when a digit follows, and then exactly two are needed. So "-01"
    // gives -60, and "+09 2018" stops at the blank.
    if (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      if (!ExactDigits(2, &extra) || extra > 59) return false;
    }
    *minutes = sign * (hours * 60 + extra);
    return true;
  }

 private:
  bool StartsHere(std::u16string_view name) const {
    // The subtraction cannot wrap, because pos_ never exceeds the text size.
    if (text_.size() - pos_ < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
      if (FoldAscii(text_[pos_ + k]) != name[k]) return false;
    }
    return true;
  }

  bool ExactDigits(std::size_t count, int* value) {
    const std::size_t start = pos_;
    // Number may already have moved past a single digit, so the length check is what turns a short
    // read into a failure.
    return Number(count, value) && pos_ - start == count;
  }

  std::u16string_view text_;
  std::size_t pos_ = 0;
};

struct StampFields {
  // -1 means no %a was read, and in that case ParseStamp skips the weekday check.
  int weekday = -1;
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offset_minutes = 0;
};

// Reads format's fields from the reader: a blank takes any run of white
// space (none included), other characters must be there as written.
bool ReadFormat(std::u16string_view format, FieldReader& reader, StampFields& f) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t unit = format[i];
    // A blank in the format matches zero or more white space units, so "WedOct" still fits "%a
    // %b".
    if (unit == u' ') {
      reader.SkipSpace();
      continue;
    }
    // A '%' in the last position of the format is matched as a literal character.
    if (unit != u'%' || i + 1 == format.size()) {
      if (!reader.Literal(unit)) return false;
      continue;
    }
    bool ok = false;
    switch (format[++i]) {
      case u'a':
        f.weekday = reader.Name(kWeekdayNames);
        ok = f.weekday >= 0;
        break;
      case u'b':
        // Name gives -1 when nothing fits, which makes the month 0 and fails the test.
        f.month = reader.Name(kMonthNames) + 1;
        ok = f.month > 0;
        break;
      case u'd':
      case u'e':
        // %d and %e read alike: one or two digits in 1..31. The month-specific limit comes later,
        // from IsCalendarValid.
        ok = reader.Number(2, &f.day) && f.day >= 1 && f.day <= 31;
        break;
      case u'm':
        ok = reader.Number(2, &f.month) && f.month >= 1 && f.month <= 12;
        break;
      case u'Y':
        // %Y takes up to four digits and no sign. For example, "10/12/20" read under "%Y/%m/%d"
        // gives year 10.
        ok = reader.Number(4, &f.year);
        break;
      // Both colons are required, along with hours 0..23 and minutes and seconds 0..59, so
      // "24:00:00" fails here.
      case u'T':
        ok = reader.Number(2, &f.hour) && f.hour <= 23 && reader.Literal(u':') &&
             reader.Number(2, &f.minute) && f.minute <= 59 && reader.Literal(u':') &&
             reader.Number(2, &f.second) && f.second <= 59;
        break;
      case u'z':
        ok = reader.Offset(&f.offset_minutes);
        break;
      default:
        ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

TextDate Found(std::int64_t year, std::int64_t month, std::int64_t day) {
  return {static_cast<std::int32_t>(day), static_cast<std::int32_t>(month),
          static_cast<std::int32_t>(year), true};
}

// A stamp whose date the written weekday contradicts does not parse.
std::optional<TextDate> ParseStamp(std::u16string_view text, std::u16string_view format) {
  FieldReader reader(text);
  StampFields f;
  if (!ReadFormat(format, reader, f)) return std::nullopt;
  if (!IsCalendarValid(f.year, f.month, f.day)) return std::nullopt;
  const std::int64_t local_days = DaysFromCivil(f.year, f.month, f.day);
  // The weekday is compared with the local date as written, not with the UTC day.
  if (f.weekday >= 0 && WeekdayFromDays(local_days) != f.weekday) return std::nullopt;
  // For example, "Wed Oct 10 05:00:00 +0900 2018" is 05:00 local minus 540 minutes, which is 20:00
  // on 9 October in UTC.
  const std::int64_t seconds = local_days * 86400 + f.hour * 3600 + f.minute * 60 + f.second -
                               std::int64_t{f.offset_minutes} * 60;
  // Floor division sends times before day 0 to the earlier day: -1 second gives day -1, where
  // plain / would give day 0.
  const std::int64_t utc_days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const CivilDate utc = CivilFromDays(utc_days);
  // The shifted day faces the same calendar test as the local date, so a UTC day the calendar code
  // rejects gives no value.
  if (!IsCalendarValid(utc.year, utc.month, utc.day)) return std::nullopt;
  return Found(utc.year, utc.month, utc.day);
}

std::optional<TextDate> ParseWholeDate(std::u16string_view text, std::u16string_view format) {
  FieldReader reader(text);
  StampFields f;
  // Unlike a stamp, a plain date may be followed only by white space. So "2024年3月5日 晴れ" fails here
  // and is left to the patterns.
  if (!ReadFormat(format, reader, f) || !reader.AtEndAfterSpace()) return std::nullopt;
  if (!IsCalendarValid(f.year, f.month, f.day)) return std::nullopt;
  return Found(f.year, f.month, f.day);
}

// ---- The patterns, on the normalised text.

constexpr int kPatternFlags = kRegexExtended | kRegexIgnoreCase;

// These values index kPatterns and the per-thread matcher arrays, and kPatternCount sizes both.
enum Pattern : std::size_t {
  kMonthFirst,
  kDayFirst,
  kEra,
  kYearFirst,
  kNumericDayOrMonthFirst,
  kTimeMarkerFirst,
  kTimeMarkerAfter,
  kTimePlain,
  kPatternCount
};

// The leading weekday group in the first pattern does not capture, so month, day and year are
// groups 1 to 3. The numeric patterns capture their separators, which puts the numbers in the odd
// groups. In the time patterns the seconds sit inside an outer optional group, so they are group 5
// when the marker comes first and group 4 otherwise.
constexpr std::array<const char*, kPatternCount> kPatterns = {
    "(?:(?:Sun|Mon|Tue|Tues|Tuesday|Wed|Wednes|Wednesday|Thu|Thurs|Thursday|Fri|Sat|Sunday|"
    "Monday|Friday|Saturday)(?:day)?[,]?[[:space:]]+)?(January|February|March|April|May|June|"
    "July|August|September|October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Sept|"
    "Oct|Nov|Dec)[.]?[[:space:]]+([0-9]{1,2})[,]?[[:space:]]+([0-9]{4})",
    "([0-9]{1,2})[[:space:]]+(January|February|March|April|May|June|July|August|September|"
    "October|November|December|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec)[.]?[,]?"
    "[[:space:]]+([0-9]{4})",
    "(令和|平成|昭和|大正|明治)[[:space:]]*(元|[0-9]{1,3})[[:space:]]*年[[:space:]]*([0-9]{1,2})"
    "[[:space:]]*月[[:space:]]*([0-9]{1,2})[[:space:]]*日",
    "([0-9]{4})[[:space:]]*([/\\.\\-]|年)[[:space:]]*([0-9]{1,2})[[:space:]]*([/\\.\\-]|月)"
    "[[:space:]]*([0-9]{1,2})",
    "([0-9]{1,2})[[:space:]]*([/\\.\\-])[[:space:]]*([0-9]{1,2})[[:space:]]*([/\\.\\-])"
    "[[:space:]]*([0-9]{2}|[0-9]{4})",
    "(午前|午後|AM|PM)[[:space:]]*([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?",
    "([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?[[:space:]]*(AM|PM)",
    "([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?",
};

// The first match of a pattern in the UTF-8 text. Each thread compiles the
// patterns once and keeps them.
std::optional<RegexMatch> FirstMatch(Pattern pattern, const std::string& text) {
  // These are thread_local, so threads never share a matcher. Each pattern is compiled on its
  // first use in a thread, and tried is set whatever Compile reports.
  thread_local std::array<RegexMatcher, kPatternCount> matchers;
  thread_local std::array<bool, kPatternCount> tried{};
  RegexMatcher& matcher = matchers[pattern];
  if (!tried[pattern]) {
    matcher.Compile(kPatterns[pattern], kPatternFlags);
    tried[pattern] = true;
  }
  RegexMatch match;
  // The search starts at offset 0 and yields only the first match; later matches in the text are
  // never looked at.
  if (!matcher.Search(text, 0, &match)) return std::nullopt;
  return match;
}

const std::string& Group(const RegexMatch& match, std::size_t group) {
  // A reference is returned, so the empty fallback must outlive the call. Any group outside
  // 1..size reads as empty.
  static const std::string kNone;
  return group >= 1 && group <= match.groups.size() ? match.groups[group - 1] : kNone;
}

std::optional<TextDate> Valid(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (!IsCalendarValid(year, month, day)) return std::nullopt;
  return Found(year, month, day);
}

std::optional<TextDate> MonthFirst(const std::string& text) {
  const auto m = FirstMatch(kMonthFirst, text);
  if (!m) return std::nullopt;
  // The groups come in the order month, day, year, while Valid takes year, month, day.
  return Valid(MatchGroupToInt(*m, 3), MonthNameToNumber(Utf8ToWide(Group(*m, 1))),
               MatchGroupToInt(*m, 2));
}

std::optional<TextDate> DayFirst(const std::string& text) {
  const auto m = FirstMatch(kDayFirst, text);
  if (!m) return std::nullopt;
  return Valid(MatchGroupToInt(*m, 3), MonthNameToNumber(Utf8ToWide(Group(*m, 2))),
               MatchGroupToInt(*m, 1));
}

std::optional<TextDate> Era(const std::string& text) {
  struct EraBase {
    const char* name;
    int base;
  };
  // Each base is one less than the era's first year, so year n of an era is base + n. For example,
  // 令和元年 gives 2018 + 1 = 2019, and 平成31 gives 1988 + 31 = 2019.
  static constexpr EraBase kEras[] = {
      {"令和", 2018}, {"平成", 1988}, {"昭和", 1925}, {"大正", 1911}, {"明治", 1867}};
  const auto m = FirstMatch(kEra, text);
  if (!m) return std::nullopt;
  // "元" reads as year 1, and a numeric year of 0 is rejected on the next line.
  const int year_of_era = Group(*m, 2) == "元" ? 1 : MatchGroupToInt(*m, 2);
  if (year_of_era < 1) return std::nullopt;
  for (const EraBase& era : kEras) {
    if (Group(*m, 1) == era.name) {
      return Valid(era.base + year_of_era, MatchGroupToInt(*m, 3), MatchGroupToInt(*m, 4));
    }
  }
  return std::nullopt;
}

std::optional<TextDate> YearFirst(const std::string& text) {
  const auto m = FirstMatch(kYearFirst, text);
  if (!m) return std::nullopt;
  // Groups 2 and 4 are separators and need not agree, so "2024/3-5" and "2024 年 3 月 5" both match.
  return Valid(MatchGroupToInt(*m, 1), MatchGroupToInt(*m, 3), MatchGroupToInt(*m, 5));
}

std::optional<TextDate> DayOrMonthFirst(const std::string& text) {
  const auto m = FirstMatch(kNumericDayOrMonthFirst, text);
  if (!m) return std::nullopt;
  const int a = MatchGroupToInt(*m, 1);
  const int b = MatchGroupToInt(*m, 3);
  int year = MatchGroupToInt(*m, 5);
  // Two-digit years above 69 go to the 1900s and the rest to the 2000s: 70 gives 1970 and 69 gives
  // 2069.
  if (year < 100) year += year > 69 ? 1900 : 2000;
  // Month first is tried before day first. "12/31/24" fits month first as 31 December 2024, while
  // "31/12/1999" fits only with the fields swapped.
  if (auto date = Valid(year, a, b)) return date;
  return Valid(year, b, a);
}

// Hour, minute and second of a time match; no value when the time fails
// its range test.
std::optional<TextTime> RangeChecked(int hour, int minute, int second) {
  // Negative values come from the -1 that MatchGroupToInt gives for absent groups.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  // TextTime lists second first, so the values go in the order second, minute, hour.
  return TextTime{second, minute, hour, true};
}

int SecondOrZero(const RegexMatch& match, std::size_t group) {
  const int second = MatchGroupToInt(match, group);
  return second < 0 ? 0 : second;
}

enum class Marker { kMorning, kAfternoon, kNeither };

Marker MarkerOf(const std::string& text) {
  // The comparison is exact, while the patterns ignore case. So "Pm" matches a pattern but gives
  // kNeither here, and the hour stays as written.
  if (text == "AM" || text == "am" || text == "午前") return Marker::kMorning;
  if (text == "PM" || text == "pm" || text == "午後") return Marker::kAfternoon;
  return Marker::kNeither;
}

int To24Hour(int hour, Marker marker) {
  // 12 AM becomes 0, 12 PM stays 12, and other PM hours gain 12, so 3 PM gives 15.
  if (marker == Marker::kMorning && hour == 12) return 0;
  if (marker == Marker::kAfternoon && hour != 12) return hour + 12;
  return hour;
}

}  // namespace

// The text is mapped unit by unit and keeps its length. The full-width colon is not mapped, so
// "１５：３０" gains no ASCII colon.
std::u16string NormalizeWideText(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) {
    if (unit >= 0xFF10 && unit <= 0xFF19) {
      // The full-width digits are consecutive, so the offset from U+FF10 picks the ASCII digit;
      // U+FF15 gives '5'.
      unit = static_cast<char16_t>(u'0' + (unit - 0xFF10));
    } else if (unit == 0xFF0F) {
      unit = u'/';
    } else if (unit == 0xFF0E) {
      unit = u'.';
    } else if (unit == 0xFF0D || unit == 0x2010 || unit == 0x2012 || unit == 0x2013 ||
               unit == 0x2014) {
      unit = u'-';
    } else if (unit == 0x3000) {
      unit = u' ';
    }
  }
  return result;
}

// The name is taken by value so it can be folded in place.
int MonthNameToNumber(std::u16string name) {
  for (char16_t& unit : name) unit = FoldAscii(unit);
  // Only one trailing '.' is dropped, so "jan.." gives -1.
  if (!name.empty() && name.back() == u'.') name.pop_back();
  // "sept" is neither a full name nor a three-letter prefix, so it needs its own check.
  if (name == u"sept") return 9;
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (name == kMonthNames[i] || name == kMonthNames[i].substr(0, 3)) {
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

int MatchGroupToInt(const RegexMatch& match, std::size_t group) {
  const std::string& text = Group(match, group);
  if (text.empty()) return -1;
  int value = 0;
  // from_chars stops at the first non-digit and reports a too-large value as an error, which gives
  // -1 here. Leading zeros are fine: "0042" gives 42.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return -1;
  return value;
}

TextDate ParseDateString(const std::u16string& text) {
  // Stamps are tried before plain dates, and any text after a stamp's year is ignored.
  for (std::u16string_view format : {u"%a %b %d %T %z %Y", u"%a %b %e %T %z %Y"}) {
    if (auto date = ParseStamp(text, format)) return *date;
  }
  for (std::u16string_view format : {u"%Y-%m-%d", u"%Y/%m/%d", u"%Y.%m.%d", u"%Y年%m月%d日"}) {
    if (auto date = ParseWholeDate(text, format)) return *date;
  }
  return TextDate{};
}

TextDate ParseDateFromText(const std::u16string& text) {
  // The strict formats see the raw text, so full-width digits reach only the patterns.
  const TextDate strict = ParseDateString(text);
  if (strict.found) return strict;
  const std::string normalized = WideToUtf8(NormalizeWideText(text));
  // The first form that yields a valid date wins. A form whose first match fails the calendar test
  // gives way to the next form. For example, in "2023-02-29" the year-first match fails, so the
  // day-or-month form finds "23-02-29" and returns 2029-02-23.
  for (auto form : {&MonthFirst, &DayFirst, &Era, &YearFirst, &DayOrMonthFirst}) {
    if (auto date = form(normalized)) return *date;
  }
  return TextDate{};
}

TextTime ParseTimeFromText(const std::u16string& text) {
  const std::string normalized = WideToUtf8(NormalizeWideText(text));
  if (const auto m = FirstMatch(kTimeMarkerFirst, normalized)) {
    const Marker marker = MarkerOf(Group(*m, 1));
    int hour = MatchGroupToInt(*m, 2);
    if (marker != Marker::kNeither) {
      // A recognised marker with an hour outside 1..12 ends the search with no time and skips the
      // other patterns, so "午後13:00 then 13:00" gives none. A failed range check below falls
      // through to them instead.
      if (hour < 1 || hour > 12) return TextTime{};
      hour = To24Hour(hour, marker);
    }
    if (auto time = RangeChecked(hour, MatchGroupToInt(*m, 3), SecondOrZero(*m, 5))) return *time;
  }
  if (const auto m = FirstMatch(kTimeMarkerAfter, normalized)) {
    int hour = MatchGroupToInt(*m, 1);
    // This pattern always captures a marker, so any spelling of it requires an hour in 1..12;
    // "13:00 Pm" gives none.
    if (hour < 1 || hour > 12) return TextTime{};
    hour = To24Hour(hour, MarkerOf(Group(*m, 5)));
    if (auto time = RangeChecked(hour, MatchGroupToInt(*m, 2), SecondOrZero(*m, 4))) return *time;
  }
  if (const auto m = FirstMatch(kTimePlain, normalized)) {
    if (auto time =
            RangeChecked(MatchGroupToInt(*m, 1), MatchGroupToInt(*m, 2), SecondOrZero(*m, 4))) {
      return *time;
    }
  }
  return TextTime{};
}

}  // namespace quorvane
