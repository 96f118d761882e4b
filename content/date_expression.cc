/*
 * Recognises one Japanese date expression at a position of entry text and reports its numbers
 * without range checks. A leading number, in ASCII or full-width digits with inline tags passed
 * over, is followed by one of three shapes, tried in turn: a relative suffix such as 日前, the units
 * 年 月 日, or a repeated /, . or - separator. Text that has no nonzero leading number is tried
 * against weekday names instead. The word table is built once in a function-local static, and a
 * Matcher carries the flag that makes an overflowing number end the whole match.
 */
#include "content/date_expression.h"

#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "content/html_tag.h"
#include "content/keyword_match.h"

namespace quorvane {
namespace {

// Splits each written form into characters, the shape the entry text has after SplitIntoChars.
KeywordList Forms(std::initializer_list<std::u16string_view> forms) {
  KeywordList list;
  for (std::u16string_view form : forms) list.push_back(SplitIntoChars(form));
  return list;
}

// One relative ending. The number before it is multiplied by each of years, months and days, and
// weeks are expressed as 7 days, so 2週後 yields 14 days.
struct RelativeSuffix {
  KeywordList forms;
  std::int32_t years;
  std::int32_t months;
  std::int32_t days;  // per unit of the number
};

struct Vocabulary {
  // Suffixes are tried before the bare units, so 日前 is not read as the day unit 日 followed by
  // stray text.
  std::array<RelativeSuffix, 8> suffixes;
  KeywordList year_unit;
  KeywordList month_unit;
  KeywordList day_unit;
  std::array<KeywordList, 3> separators;
  // Indexed 0 = Sunday to 6 = Saturday; a weekday match reports this index.
  std::array<KeywordList, 7> weekdays;
};

const Vocabulary& GetVocabulary() {
  // Built on first use and shared by every later call; the function-local static makes the
  // initialisation happen once, even with concurrent callers.
  static const Vocabulary vocabulary = {
      .suffixes = {{
          {Forms({u"日前", u"ニチマエ", u"ニチ前", u"日マエ"}), 0, 0, -1},
          {Forms({u"日後", u"ニチゴ", u"ニチアト", u"ニチ後", u"日ゴ", u"日アト"}), 0, 0, 1},
          {Forms({u"週間前", u"シュウカンマエ", u"シュウカン前", u"週間マエ", u"週前", u"週マエ",
                  u"シュウマエ"}),
           0, 0, -7},
          {Forms({u"週間後", u"シュウカンゴ", u"シュウカンアト", u"シュウカン後", u"週間ゴ",
                  u"週間アト", u"週後", u"週ゴ", u"シュウゴ"}),
           0, 0, 7},
          {Forms({u"ヶ月前", u"ヶ月マエ", u"ヶゲツマエ", u"ヶゲツ前", u"カゲツマエ", u"カゲツ前"}),
           0, -1, 0},
          {Forms({u"ヶ月後", u"ヶ月ゴ", u"ヶ月アト", u"ヶゲツゴ", u"ヶゲツアト", u"ヶゲツ後",
                  u"カゲツゴ", u"カゲツアト", u"カゲツ後"}),
           0, 1, 0},
          {Forms({u"年前", u"ネンマエ", u"ネン前", u"年マエ"}), -1, 0, 0},
          {Forms({u"年後", u"ネンゴ", u"ネンアト", u"ネン後", u"年ゴ", u"年アト"}), 1, 0, 0},
      }},
      .year_unit = Forms({u"年", u"ネン"}),
      .month_unit = Forms({u"月", u"ガツ"}),
      .day_unit = Forms({u"日", u"ニチ"}),
      .separators = {Forms({u"/"}), Forms({u"."}), Forms({u"-"})},
      .weekdays =
          {
              Forms({u"日曜日", u"日曜", u"ニチヨウ日", u"ニチヨウビ", u"ニチヨウ"}),
              Forms({u"月曜日", u"月曜", u"ゲツヨウ日", u"ゲツヨウビ", u"ゲツヨウ"}),
              Forms({u"火曜日", u"火曜", u"カヨウ日", u"カヨウビ", u"カヨウ"}),
              Forms({u"水曜日", u"水曜", u"スイヨウ日", u"スイヨウビ", u"スイヨウ"}),
              Forms({u"木曜日", u"木曜", u"モクヨウ日", u"モクヨウビ", u"モクヨウ"}),
              Forms({u"金曜日", u"金曜", u"キンヨウ日", u"キンヨウビ", u"キンヨウ"}),
              Forms({u"土曜日", u"土曜", u"ドヨウ日", u"ドヨウビ", u"ドヨウ"}),
          },
  };
  return vocabulary;
}

// Only a one-character element counts: ASCII 0-9 or the full-width digits U+FF10 to U+FF19.
// Anything else, including one element holding several characters, gives -1.
int DigitValue(const std::u16string& element) {
  if (element.size() != 1) return -1;
  const char16_t unit = element[0];
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= 0xFF10 && unit <= 0xFF19) return unit - 0xFF10;
  return -1;
}

enum class NumberRead { kNone, kNumber, kTooLarge };

// last is the position of the last element consumed, which may be the closing > of an inline tag.
// value is meaningful only after a successful read.
struct Number {
  std::int64_t last = -1;
  std::int32_t value = 0;
};

NumberRead ReadNumber(const HtmlText& list, std::int64_t position, bool skip_spaces,
                      Number* number) {
  // The value is accumulated in 64 bits and checked after each digit. Before a step it is at most
  // 2147483647, so times 10 plus 9 cannot overflow, and 2147483648 is reported as kTooLarge as
  // soon as its last digit is read.
  std::int64_t value = 0;
  bool any_digit = false;
  std::int64_t last = -1;
  std::int64_t i = position;
  while (IsInside(list, i)) {
    std::int64_t tag_end = -1;
    // Inline tags inside or after the digits are skipped and counted into last, so 12<b>3</b>
    // reads 123 with last on the final >.
    if (InlineTagAt(list, i, &tag_end)) {
      last = tag_end;
      i = tag_end + 1;
      continue;
    }
    if (skip_spaces && ElementIs(list[i], u' ')) {
      last = i++;
      continue;
    }
    const int digit = DigitValue(list[i]);
    // A non-digit ends the run. No sign character is accepted, so -1 gives no number.
    if (digit < 0) break;
    value = value * 10 + digit;
    if (value > std::numeric_limits<std::int32_t>::max()) return NumberRead::kTooLarge;
    any_digit = true;
    last = i++;
  }
  // Tags or spaces alone, with no digit, are no number and leave *number untouched.
  if (!any_digit) return NumberRead::kNone;
  number->last = last;
  number->value = static_cast<std::int32_t>(value);
  return NumberRead::kNumber;
}

// Ends the whole match when a number does not fit.
class Matcher {
 public:
  explicit Matcher(const HtmlText& list) : list_(list) {}

  bool too_large() const { return too_large_; }

  // The number right after position `after`, or false.
  bool NumberAfter(std::int64_t after, Number* number) {
    // Reads at after + 1 without skipping spaces, so a space between a unit and the next number
    // breaks the expression.
    const NumberRead read = ReadNumber(list_, after + 1, false, number);
    if (read == NumberRead::kTooLarge) too_large_ = true;
    return read == NumberRead::kNumber;
  }

  std::int64_t Keyword(std::int64_t position, const KeywordList& forms) const {
    return MatchKeywordAt(list_, position, forms, false, nullptr);
  }

 private:
  const HtmlText& list_;
  // Once set it stays set, so each branch of MatchAfterNumber can check it after a failed attempt
  // and give up instead of trying other shapes.
  bool too_large_ = false;
};

// Stores the numbers as written, narrowed to 32 bits. It always returns true, so each branch can
// return its result directly.
bool Set(DateExpression* result, std::int64_t end, DateExpressionKind kind, std::int64_t year,
         std::int64_t month, std::int64_t day) {
  result->end = end;
  result->kind = kind;
  result->year = static_cast<std::int32_t>(year);
  result->month = static_cast<std::int32_t>(month);
  result->day = static_cast<std::int32_t>(day);
  return true;
}

bool MatchAfterNumber(const HtmlText& list, const Number& first, std::int64_t q,
                      DateExpression* result) {
  const Vocabulary& vocabulary = GetVocabulary();
  // n is never zero here, because MatchDateExpression calls this only for a nonzero number.
  const std::int64_t n = first.value;
  Matcher match(list);

  for (const RelativeSuffix& suffix : vocabulary.suffixes) {
    const std::int64_t end = match.Keyword(q, suffix.forms);
    if (end >= 0) {
      // Weeks of days can leave 32 bits; such an offset is no expression.
      const std::int64_t days = n * suffix.days;
      if (days > std::numeric_limits<std::int32_t>::max() ||
          days < std::numeric_limits<std::int32_t>::min()) {
        return false;
      }
      // Years and months use multipliers of 1, -1 or 0 only, so n * years and n * months stay
      // within 32 bits. Example: 3 followed by 週間前 gives 3 * -7 = -21 days.
      return Set(result, end, DateExpressionKind::kRelative, n * suffix.years, n * suffix.months,
                 days);
    }
  }

  // The year form needs all three parts, as in 2024年5月3日. 2024年5月 alone falls through to the later
  // branches, none of which can match at 年, so the call returns false.
  if (const std::int64_t year_end = match.Keyword(q, vocabulary.year_unit); year_end >= 0) {
    Number month;
    Number day;
    if (match.NumberAfter(year_end, &month)) {
      const std::int64_t month_end = match.Keyword(month.last + 1, vocabulary.month_unit);
      if (month_end >= 0 && match.NumberAfter(month_end, &day)) {
        const std::int64_t day_end = match.Keyword(day.last + 1, vocabulary.day_unit);
        if (day_end >= 0) {
          return Set(result, day_end, DateExpressionKind::kYearMonthDay, n, month.value, day.value);
        }
      }
    }
    if (match.too_large()) return false;
  }

  // Month and day, as in 5月3日, reported with year 0; 5月 alone is no expression.
  if (const std::int64_t month_end = match.Keyword(q, vocabulary.month_unit); month_end >= 0) {
    Number day;
    if (match.NumberAfter(month_end, &day)) {
      const std::int64_t day_end = match.Keyword(day.last + 1, vocabulary.day_unit);
      if (day_end >= 0) return Set(result, day_end, DateExpressionKind::kMonthDay, 0, n, day.value);
    }
    if (match.too_large()) return false;
  }

  // A lone day unit, reached only when no relative suffix beginning with 日 matched first.
  if (const std::int64_t day_end = match.Keyword(q, vocabulary.day_unit); day_end >= 0) {
    return Set(result, day_end, DateExpressionKind::kDay, 0, 0, n);
  }

  // Each separator kind is tried on its own, and the second separator must be of the same kind, so
  // 2024/5-3 ends at the 5 as month 2024 and day 5.
  for (const KeywordList& separator : vocabulary.separators) {
    const std::int64_t first_separator = match.Keyword(q, separator);
    if (first_separator < 0) continue;
    Number middle;
    if (!match.NumberAfter(first_separator, &middle)) {
      if (match.too_large()) return false;
      continue;
    }
    const std::int64_t second_separator = match.Keyword(middle.last + 1, separator);
    if (second_separator < 0) {
      // With one separator the two numbers are month and day, and the end is the middle number's
      // last position.
      return Set(result, middle.last, DateExpressionKind::kMonthDay, 0, n, middle.value);
    }
    Number last;
    if (match.NumberAfter(second_separator, &last)) {
      return Set(result, last.last, DateExpressionKind::kYearMonthDay, n, middle.value, last.value);
    }
    // A second separator with no number after it, as in 2024/5/, moves on to the next separator
    // kind, which cannot match at q, so the call ends false.
    if (match.too_large()) return false;
  }
  return false;
}

}  // namespace

// Public wrapper: no digit and overflow both give false, and *last and *value are written only on
// success.
bool ReadNumberAt(const HtmlText& list, std::int64_t position, bool skip_spaces, std::int64_t* last,
                  std::int32_t* value) {
  Number number;
  if (ReadNumber(list, position, skip_spaces, &number) != NumberRead::kNumber) return false;
  *last = number.last;
  *value = number.value;
  return true;
}

bool MatchDateExpression(const HtmlText& list, std::int64_t position, DateExpression* result) {
  if (!IsInside(list, position)) return false;
  Number number;
  const NumberRead read = ReadNumber(list, position, false, &number);
  if (read == NumberRead::kTooLarge) return false;
  // A number that reads 0 is not an expression. The weekday search below then fails as well, since
  // no weekday form begins with a digit, so 0日前 gives false.
  if (read == NumberRead::kNumber && number.value != 0) {
    std::int64_t q = number.last + 1;
    std::int64_t tag_end = -1;
    // A non-inline tag right after the number, such as <br>, ends the match; an inline one is
    // stepped over.
    const TagAtPosition tag = ClassifyTagAt(list, q, &tag_end);
    if (tag == TagAtPosition::kOther) return false;
    if (tag == TagAtPosition::kInline) q = tag_end + 1;
    return MatchAfterNumber(list, number, q, result);
  }
  const Vocabulary& vocabulary = GetVocabulary();
  for (std::size_t index = 0; index < vocabulary.weekdays.size(); ++index) {
    const std::int64_t end =
        MatchKeywordAt(list, position, vocabulary.weekdays[index], false, nullptr);
    // The index in the table is the weekday, 0 = Sunday, and it is stored in day.
    if (end >= 0) return Set(result, end, DateExpressionKind::kWeekday, 0, 0, index);
  }
  return false;
}

}  // namespace quorvane
