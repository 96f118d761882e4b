#include "analysis/tagging_normalize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

struct NormalizeCase {
  std::u16string text;
  std::u16string expected;
};

TEST(NormalizeForTaggingTest, Cases) {
  const NormalizeCase cases[] = {
      // Two Japanese words, two spaces: one ideographic space.
      {u"今日  明日", u"今日\u3000明日"},
      // English word spacing stays.
      {u"good  day", u"good  day"},
      {u"今日\n\n明日", u"今日\u3000明日"},
      {u" あ", u"\u3000あ"},
      // The run keeps its first CR and last LF as neighbours; each of those
      // then becomes a space of its own.
      {u"a\r\n\r\nb", u"a\u3000\u3000\u3000b"},
      // Upper case and half-width katakana first.
      {u"ＡＢＣ ﾃﾞｰﾀ  Data", u"ａｂｃ\u3000データ\u3000 data"},
      // A run before a letter gives back its last unit as the kept neighbour.
      {u"あ   x", u"あ\u3000 x"},
      {u"あ x", u"あ x"},
      {u"あ  ", u"あ\u3000 "},
      {u"  x", u"\u3000 x"},
      // The unit kept after one run does not open the next.
      {u"1 2 3 4", u"1\u30002 3\u30004"},
      {u"\u3000\u00a0\ufeffあ", u"\u3000あ"},
      {u"x\r\ry", u"x\u3000y"},
      {u"", u""},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(NormalizeForTagging(c.text), c.expected);
  }
}

// The script engine's own replacements, on random texts of the units that
// matter, are the oracle of the two scanners.
TEST(NormalizeForTaggingTest, AgreesWithScriptReplace) {
  JscTestContext context;
  context.Evaluate(
      "function normalize(units) {"
      "  var t = String.fromCharCode.apply(null, units);"
      "  t = t.replace(/(^|[^a-zA-Z])\\s+([^a-zA-Z])/g, '$1\\u3000$2')"
      "       .replace(/(\\r\\n|\\r|\\n)+/g, '\\u3000');"
      "  var out = [];"
      "  for (var i = 0; i < t.length; i++) out.push(t.charCodeAt(i));"
      "  return out.join(',');"
      "}");
  const char16_t alphabet[] = {u'a',      u'Z',      u' ',      u'\t',     u'\n',
                               u'\r',     u'\u3000', u'\u00a0', u'\u2028', u'\ufeff',
                               u'\u200b', u'あ',     u'1',      u'-',      u'\u000b'};
  std::mt19937 random(20261212);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += alphabet[random() % std::size(alphabet)];
    std::string units;
    for (char16_t unit : text) units += (units.empty() ? "" : ",") + std::to_string(unit);
    const std::string expected = context.Evaluate("normalize([" + units + "])");
    std::string actual;
    for (char16_t unit : CollapseLineBreaks(CollapseSpacesBetweenNonLetters(text))) {
      actual += (actual.empty() ? "" : ",") + std::to_string(unit);
    }
    ASSERT_EQ(actual, expected) << "units " << units;
  }
}

TEST(NormalizeForTaggingTest, LongRunsStayLinear) {
  // A megabyte of alternating blanks and letters, and of blanks alone.
  std::u16string mixed;
  for (int i = 0; i < 500000; ++i) mixed += i % 2 ? u" " : u"あ";
  EXPECT_EQ(NormalizeForTagging(mixed).size(), mixed.size());
  const std::u16string blanks(1000000, u' ');
  EXPECT_EQ(NormalizeForTagging(blanks), u"\u3000 ");
}

}  // namespace
}  // namespace quorvane
