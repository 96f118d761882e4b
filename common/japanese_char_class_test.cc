/*
 * Checks every classifier against one table of texts with each classifier's expected result, then
 * probes the units just inside and just outside each range.
 */
#include "common/japanese_char_class.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace quorvane {
namespace {

// One row holds a text and the expected answer of each of the seven classifiers, in the order they
// are checked below.
struct ClassCase {
  std::u16string text;
  bool all_hiragana;
  bool all_kana;
  bool ascii_letters;
  bool single_japanese;
  bool all_digits;
  bool first_ascii;
  bool last_ascii;
};

TEST(JapaneseCharClassTest, Table) {
  // The empty row shows the split: the three all-units tests hold for it, while the tests that
  // first require text fail. The emoji row is a surrogate pair, two units that fall in no class.
  const ClassCase cases[] = {
      // text            hira   kana   ascii  single digits first  last
      {u"", true, true, true, false, false, false, false},
      {u"ひらがな", true, true, false, false, false, false, false},
      {u"ゟ", true, true, false, true, false, false, false},  // U+309F, last of the block
      {u"カタカナ", false, true, false, false, false, false, false},
      {u"ひらカナ", false, true, false, false, false, false, false},
      {u"ｶﾀｶﾅﾞ", false, true, false, false, false, false, false},
      {u"･", false, true, false, false, false, false, false},      // U+FF65
      {u"｡", false, false, false, false, false, false, false},     // U+FF61
      {u"ㇰ", false, true, false, false, false, false, false},     // U+31F0
      {u"あい", true, true, false, false, false, false, false},     // two kana
      {u"漢", false, false, false, true, false, false, false},
      {u"Ａ", false, false, false, true, false, false, false},
      {u"～", false, false, false, true, false, false, false},     // U+FF5E
      {u"ｰ", false, true, false, false, false, false, false},       // U+FF70
      {u"abcXYZ", false, false, true, false, false, true, true},
      {u"a1", false, false, false, false, false, true, false},
      {u"1a", false, false, false, false, false, false, true},
      {u"１２3", false, false, false, false, true, false, false},
      {u"0", false, false, false, false, true, false, false},
      {u"12a", false, false, false, false, false, false, true},
      {u"\U0001F600", false, false, false, false, false, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Labels each failure with its row index, since the rows carry no names.
    SCOPED_TRACE(i);
    const ClassCase& c = cases[i];
    EXPECT_EQ(IsAllHiragana(c.text), c.all_hiragana);
    EXPECT_EQ(IsAllKana(c.text), c.all_kana);
    EXPECT_EQ(IsAsciiLetters(c.text), c.ascii_letters);
    EXPECT_EQ(IsSingleJapaneseChar(c.text), c.single_japanese);
    EXPECT_EQ(IsAllDigits(c.text), c.all_digits);
    EXPECT_EQ(FirstIsAsciiLetter(c.text), c.first_ascii);
    EXPECT_EQ(LastIsAsciiLetter(c.text), c.last_ascii);
  }
}

// Each check pairs a unit just inside a range with one just outside it.
TEST(JapaneseCharClassTest, BlockEdges) {
  EXPECT_FALSE(IsAllHiragana(u"\u303F"));
  EXPECT_TRUE(IsAllHiragana(u"\u3040"));
  EXPECT_TRUE(IsAllKana(u"\u30FF"));
  EXPECT_FALSE(IsAllKana(u"\u3100"));
  // U+FF64 lies in the half-width block but before U+FF65, where kana begin.
  EXPECT_FALSE(IsAllKana(u"\uFF64"));
  EXPECT_TRUE(IsAllKana(u"\uFF9F"));
  EXPECT_FALSE(IsAllKana(u"\uFFA0"));
  EXPECT_TRUE(IsSingleJapaneseChar(u"\u4E00"));
  EXPECT_TRUE(IsSingleJapaneseChar(u"\u9FFF"));
  // U+3400 is ideographic but lies below U+4E00, so it is outside the accepted range.
  EXPECT_FALSE(IsSingleJapaneseChar(u"\u3400"));
  EXPECT_FALSE(IsSingleJapaneseChar(u"\uFF00"));
  EXPECT_FALSE(IsSingleJapaneseChar(u"\uFF5F"));
  // U+FF0F and U+FF1A sit on either side of the full-width digits U+FF10-U+FF19.
  EXPECT_FALSE(IsAllDigits(u"\uFF0F"));
  EXPECT_FALSE(IsAllDigits(u"\uFF1A"));
}

}  // namespace
}  // namespace quorvane
