/*
 * Drives MatchDateExpression over single strings and checks the kind, the numbers and the end. It
 * then checks that a match starts only at the given position, and how ReadNumberAt treats digits,
 * spaces, tags and overflow. Ends are element positions after SplitIntoChars, so a tag counts as
 * one element per character.
 */
#include "content/date_expression.h"

#include <gtest/gtest.h>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

using Kind = DateExpressionKind;

// One input, whether it should match, and the expected fields; the fields are ignored when no
// match is expected.
struct ExpressionCase {
  std::u16string text;
  bool matches;
  Kind kind;
  std::int32_t year, month, day;
  std::int64_t end;
};

TEST(MatchDateExpressionTest, Vocabulary) {
  // Kana variants match the kanji and katakana forms, while the か, ヵ and ケ spellings of ヶ月 do not.
  // Values are not range-checked: 13月40日 is reported as written. Example end: in 2024年<b>5</b>月3日,
  // 年 is at 4, <b> at 5 to 7, 5 at 8, </b> at 9 to 12, 月 at 13 and 日 at 15.
  const ExpressionCase cases[] = {
      {u"3日前", true, Kind::kRelative, 0, 0, -3, 2},
      {u"\uFF13日まえ", true, Kind::kRelative, 0, 0, -3, 3},  // ３日まえ
      {u"10年後", true, Kind::kRelative, 10, 0, 0, 3},
      {u"2週後", true, Kind::kRelative, 0, 0, 14, 2},
      {u"2週間後", true, Kind::kRelative, 0, 0, 14, 3},
      {u"3しゅうかんまえ", true, Kind::kRelative, 0, 0, -21, 7},
      {u"3ヶ月前", true, Kind::kRelative, 0, -3, 0, 3},
      {u"3かげつご", true, Kind::kRelative, 0, 3, 0, 4},
      {u"4ねんあと", true, Kind::kRelative, 4, 0, 0, 4},
      {u"3ﾆﾁｺﾞ", true, Kind::kRelative, 0, 0, 3, 4},
      {u"3か月前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"3ヵ月前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"3ケ月前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2024年5月3日", true, Kind::kYearMonthDay, 2024, 5, 3, 8},
      {u"2024ねん5がつ3にち", true, Kind::kYearMonthDay, 2024, 5, 3, 11},
      {u"2024年5月", false, Kind::kRelative, 0, 0, 0, 0},
      {u"5月", false, Kind::kRelative, 0, 0, 0, 0},
      {u"5月3日", true, Kind::kMonthDay, 0, 5, 3, 3},
      {u"3日", true, Kind::kDay, 0, 0, 3, 1},
      {u"0日前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2024/5/3", true, Kind::kYearMonthDay, 2024, 5, 3, 7},
      {u"2024.5.3", true, Kind::kYearMonthDay, 2024, 5, 3, 7},
      {u"2024-5-3", true, Kind::kYearMonthDay, 2024, 5, 3, 7},
      {u"\uFF12\uFF10\uFF12\uFF14\uFF0F\uFF15\uFF0F\uFF13", true, Kind::kYearMonthDay, 2024, 5, 3,
       7},
      {u"5/3", true, Kind::kMonthDay, 0, 5, 3, 2},
      {u"2024/5-3", true, Kind::kMonthDay, 0, 2024, 5, 5},
      {u"2024/5/", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2024/x", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2024/5.3", true, Kind::kMonthDay, 0, 2024, 5, 5},
      {u"2024年<b>5</b>月3日", true, Kind::kYearMonthDay, 2024, 5, 3, 15},
      {u"3<b>日前", true, Kind::kRelative, 0, 0, -3, 5},
      {u"3<br>日前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"<b>3</b>日", true, Kind::kDay, 0, 0, 3, 8},
      {u"13月40日", true, Kind::kMonthDay, 0, 13, 40, 5},
      {u"月曜日", true, Kind::kWeekday, 0, 0, 1, 2},
      {u"にちようび", true, Kind::kWeekday, 0, 0, 0, 4},
      {u"水曜", true, Kind::kWeekday, 0, 0, 3, 1},
      {u"ﾄﾞﾖｳ", true, Kind::kWeekday, 0, 0, 6, 3},
      {u"99999999999日前", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2147483647日前", true, Kind::kRelative, 0, 0, -2147483647, 11},
      {u"2147483648日前", false, Kind::kRelative, 0, 0, 0, 0},
      // Weeks of days beyond 32 bits are no expression.
      {u"400000000週後", false, Kind::kRelative, 0, 0, 0, 0},
      {u"2024年99999999999月3日", false, Kind::kRelative, 0, 0, 0, 0},
      {u"12", false, Kind::kRelative, 0, 0, 0, 0},
      {u"", false, Kind::kRelative, 0, 0, 0, 0},
  };
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.text));
    DateExpression e;
    const bool matched = MatchDateExpression(SplitIntoChars(c.text), 0, &e);
    EXPECT_EQ(matched, c.matches);
    // Fields are compared only when both sides agree that there is a match.
    if (!matched || !c.matches) continue;
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.year, c.year);
    EXPECT_EQ(e.month, c.month);
    EXPECT_EQ(e.day, c.day);
    EXPECT_EQ(e.end, c.end);
  }
}

TEST(MatchDateExpressionTest, StartsAtThePositionOnly) {
  // At 0 the text begins with x, which is neither a digit nor a weekday. At 1 and 2 the same text
  // yields month 13 and month 3, because matching never looks back.
  const CharList text = SplitIntoChars(u"x13月1日");
  DateExpression e;
  EXPECT_FALSE(MatchDateExpression(text, 0, &e));
  ASSERT_TRUE(MatchDateExpression(text, 1, &e));
  EXPECT_EQ(e.month, 13);
  ASSERT_TRUE(MatchDateExpression(text, 2, &e));
  EXPECT_EQ(e.month, 3);
  EXPECT_EQ(e.end, 5);
  // Position 6 is one past the last element and -1 is before the first, so both lie outside the
  // list.
  EXPECT_FALSE(MatchDateExpression(text, 6, &e));
  EXPECT_FALSE(MatchDateExpression(text, -1, &e));
}

TEST(ReadNumberAtTest, DigitsAndInlineTags) {
  std::int64_t last = -1;
  std::int32_t value = 0;
  // The number runs across the inline tags, and last lands on the > of </b> at position 9, just
  // before x.
  ASSERT_TRUE(ReadNumberAt(SplitIntoChars(u"12<b>3</b>x"), 0, false, &last, &value));
  EXPECT_EQ(value, 123);
  EXPECT_EQ(last, 9);
  // With skip_spaces the space is passed over and both digits join; without it the read stops
  // after the 1.
  ASSERT_TRUE(ReadNumberAt(SplitIntoChars(u"1 2"), 0, true, &last, &value));
  EXPECT_EQ(value, 12);
  ASSERT_TRUE(ReadNumberAt(SplitIntoChars(u"1 2"), 0, false, &last, &value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(last, 0);
  EXPECT_FALSE(ReadNumberAt(SplitIntoChars(u"<b>x"), 0, false, &last, &value));
  EXPECT_FALSE(ReadNumberAt(SplitIntoChars(u"-1"), 0, false, &last, &value));
  // 2147483648 is one past the largest 32-bit value, so the read fails instead of wrapping.
  EXPECT_FALSE(ReadNumberAt(SplitIntoChars(u"2147483648"), 0, false, &last, &value));
  // A longer element holding digits is not a digit.
  EXPECT_FALSE(ReadNumberAt(CharList{u"12"}, 0, false, &last, &value));
}

}  // namespace
}  // namespace quorvane
