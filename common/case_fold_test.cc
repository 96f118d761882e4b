/*
 * Checks the folding functions against tables of inputs. The tables cover the neighbours of both
 * letter ranges, other scripts and mixed full-width text. A further test shows the narrow
 * functions give the same result after the process locale changes.
 */
#include "common/case_fold.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace quorvane {
namespace {

TEST(CaseFoldTest, WideFoldsAsciiAndFullWidthLettersOnly) {
  struct Case {
    std::u16string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"", u""},
      {u"ABC xyz", u"abc xyz"},
      {u"ＡＢＣ", u"ａｂｃ"},           // full-width stays full-width
      {u"Ä É Ω Я", u"Ä É Ω Я"},          // other scripts never fold
      {u"@[`{", u"@[`{"},                 // neighbours of A-Z and a-z
      {u"\uFF20\uFF3B", u"\uFF20\uFF3B"},  // neighbours of Ａ-Ｚ
      {u"カタカナＺz", u"カタカナｚz"},
  };
  // Each case goes through both the copying and the in-place wide function, and the two must
  // agree.
  for (const Case& c : cases) {
    EXPECT_EQ(ToLowerW(c.input), c.expected);
    std::u16string in_place = c.input;
    ToLowerInPlaceW(in_place);
    EXPECT_EQ(in_place, c.expected);
  }
}

TEST(CaseFoldTest, WideEqualityKeepsWidthApart) {
  EXPECT_TRUE(EqualsIgnoreCaseW(u"Json", u"JSON"));
  EXPECT_TRUE(EqualsIgnoreCaseW(u"ＳＰＡＮ", u"ｓｐａｎ"));
  EXPECT_FALSE(EqualsIgnoreCaseW(u"ＳＰＡＮ", u"span"));
  EXPECT_FALSE(EqualsIgnoreCaseW(u"text", u"texts"));
  EXPECT_TRUE(EqualsIgnoreCaseW(u"", u""));
  EXPECT_FALSE(EqualsIgnoreCaseW(u"Ä", u"ä"));
}

TEST(CaseFoldTest, NarrowFoldsAsciiBytesWhateverTheLocale) {
  // A process locale with its own case rules must not change the result.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Tries one multi-byte locale and falls back to a second; if neither exists, the checks still
  // run under the current locale.
  const bool switched = std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr ||
                        std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  const std::string latin1_upper = "\xC0\xC9";  // À É in Latin-1
  EXPECT_EQ(ToLower("DIV Data-FileName"), "div data-filename");
  // Bytes above 0x7F, both bytes of a UTF-8 sequence included, stay as they are, so only the
  // trailing ASCII letter changes.
  EXPECT_EQ(ToLower("\xC3\x84" "A"), "\xC3\x84" "a");
  EXPECT_EQ(ToLower(latin1_upper), latin1_upper);
  EXPECT_TRUE(EqualsIgnoreCase("Data-Embed-File-GUID", "data-embed-file-guid"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC3\x84", "\xC3\xA4"));
  // Restores the saved locale only when one of the switches took effect.
  if (switched) std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace quorvane
