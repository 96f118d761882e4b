/*
 * Checks that MatchKeywordAt normalises the text side, steps over inline tags but not other tags,
 * honours the start position and keyword order, and skips spaces only when asked. Also checks that
 * MakeNormalizedKeyword normalises each character on its own.
 */
#include "content/keyword_match.h"

#include <gtest/gtest.h>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// Keywords are split into characters without normalising, so each form given here must already be
// in normal form.
KeywordList Keywords(std::initializer_list<std::u16string_view> forms) {
  KeywordList list;
  for (std::u16string_view form : forms) list.push_back(SplitIntoChars(form));
  return list;
}

struct MatchCase {
  std::u16string text;
  std::int64_t position;
  KeywordList keywords;
  // end is the last position used; index is the value matched_index should hold afterwards, where
  // -1 means it was left untouched.
  std::int64_t end;
  std::int64_t index;
};

TEST(MatchKeywordAtTest, NormalisesTextAndStepsOverInlineTags) {
  // With one element per character, "<i>日</i>前x" puts 日 at 3 and, after the four elements of
  // "</i>", 前 at 8, so the match ends at 8.
  const MatchCase cases[] = {
      {u"\uFF76\uFF9E", 0, Keywords({u"ガ"}), 1, 0},  // ｶﾞ: two positions
      {u"が", 0, Keywords({u"ガ"}), 0, 0},
      {u"ガ", 0, Keywords({u"ガ"}), 0, 0},
      {u"ABC:/", 0, Keywords({u"abc:/"}), 4, 0},
      {u"\uFF41\uFF42\uFF43\uFF1A\uFF0F", 0, Keywords({u"abc:/"}), 4, 0},  // ａｂｃ：／
      {u"\uFF21\uFF22\uFF23:/", 0, Keywords({u"abc:/"}), 4, 0},            // ＡＢＣ
      {u"日<b>前", 0, Keywords({u"日前"}), 4, 0},
      {u"<i>日</i>前x", 0, Keywords({u"日前"}), 8, 0},
      {u"日<br>前", 0, Keywords({u"日前"}), -1, -1},
      {u"週間前", 0, Keywords({u"週", u"週間前"}), 0, 0},
      {u"週間前", 0, Keywords({u"月", u"週間前"}), 2, 1},
      {u"x日前", 1, Keywords({u"日前"}), 2, 0},
      {u"日", 0, Keywords({u"日前"}), -1, -1},
      {u"日前", 0, Keywords({u"", u"日前"}), 1, 1},
      {u"日 前", 0, Keywords({u"日前"}), -1, -1},
      {u"日前", 2, Keywords({u"日前"}), -1, -1},
      {u"日前", -1, Keywords({u"日前"}), -1, -1},
      // Keywords are never normalised: upper case or hiragana never match.
      {u"ABC", 0, Keywords({u"ABC"}), -1, -1},
      {u"あ", 0, Keywords({u"あ"}), -1, -1},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.text));
    // Preset to -1, so a case with no match shows that matched_index is left alone.
    std::int64_t index = -1;
    EXPECT_EQ(MatchKeywordAt(SplitIntoChars(c.text), c.position, c.keywords, false, &index), c.end);
    EXPECT_EQ(index, c.index);
  }
}

TEST(MatchKeywordAtTest, SpacesSkippedOnlyWhenAsked) {
  // 日 is at 0, the spaces are at 1 and 5, "<b>" takes 2 to 4, and 前 is at 6.
  const CharList text = SplitIntoChars(u"日 <b> 前");
  EXPECT_EQ(MatchKeywordAt(text, 0, Keywords({u"日前"}), false, nullptr), -1);
  EXPECT_EQ(MatchKeywordAt(text, 0, Keywords({u"日前"}), true, nullptr), 6);
}

TEST(MakeNormalizedKeywordTest, NormalisesEachCharacterAlone) {
  EXPECT_EQ(MakeNormalizedKeyword(u"あした"), SplitIntoChars(u"アシタ"));
  EXPECT_EQ(MakeNormalizedKeyword(u"明日"), SplitIntoChars(u"明日"));
  EXPECT_EQ(MakeNormalizedKeyword(u"ＡＢｃ１"), SplitIntoChars(u"abc1"));
  // A half-width kana and its sound mark stay two elements.
  EXPECT_EQ(MakeNormalizedKeyword(u"\uFF76\uFF9E"), (CharList{u"カ", u"\u309B"}));
  // A character outside the basic plane stays one element rather than being split into its two
  // UTF-16 units.
  EXPECT_EQ(MakeNormalizedKeyword(u"a\U0001F600"), (CharList{u"a", u"\U0001F600"}));
  EXPECT_TRUE(MakeNormalizedKeyword(u"").empty());
}

}  // namespace
}  // namespace quorvane
