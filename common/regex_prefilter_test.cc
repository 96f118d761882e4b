#include "common/regex_prefilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using Clauses = std::vector<std::vector<std::string>>;

struct ClauseCase {
  const char* pattern;
  bool ignore_case;
  Clauses clauses;
};

TEST(RegexPrefilterTest, LiteralsEveryMatchNeeds) {
  const ClauseCase cases[] = {
      {"abc", false, {{"abc"}}},
      {"(公園|駅前の喫茶店で).*(散歩|コーヒー)",
       false,
       {{"公園", "駅前の喫茶店で"}, {"コーヒー", "散歩"}}},
      {"Tom と[0-9]+時に", false, {{"Tom と"}, {"時に"}}},
      {"ab?c", false, {{"abc", "ac"}}},
      {"it was good\\. *$", false, {{"it was good."}}},
      // Other escaped punctuation is the character itself.
      {"\\<div\\s+data\\-guid=\\\"?ab", false, {{"data-guid=\"ab", "data-guid=ab"}, {"div"}}},
      {"x(ab)+y", false, {{"ab"}, {"x"}, {"y"}}},
      {"^a.c$", false, {{"a"}, {"c"}}},
      // Case folded: ASCII letters only, other bytes are themselves.
      {"ABC", true, {{"abc"}}},
      {"visual studio|the report を書", true, {{"the report を書", "visual studio"}}},
      {"日記", true, {{"日記"}}},
      {"Ä[-/.]", true, {{"Ä-", "Ä.", "Ä/"}}},
      // Nothing every match needs.
      {"a|", false, {}},
      {"x*", false, {}},
      {"(ab)?", false, {}},
      {"a{0}b", false, {{"b"}}},
      {"a|b.*", false, {{"a", "b"}}},
      {"a|.", false, {}},
      // TRE's control escapes are bytes; a backslash in a bracket
      // expression and a lone "]" are themselves.
      {"\\tabc", false, {{"\tabc"}}},
      {"[a\\]b]c", false, {{"\\b]c", "ab]c"}}},
      // Unsure readings take nothing.
      {"(?i)abc", false, {}},
      {"\\qabc", false, {}},
      {"abc{~1}", false, {}},
      {"*abc", false, {}},
      {"abc)", false, {}},
      {"abc\\", false, {}},
  };
  for (const ClauseCase& c : cases) {
    EXPECT_EQ(RegexPrefilter(c.pattern, c.ignore_case).clauses(), c.clauses)
        << c.pattern << (c.ignore_case ? " (ignoring case)" : "");
  }
}

TEST(RegexPrefilterTest, LongLiteralRunsAreCutIntoPieces) {
  const std::string pattern(200000, 'a');
  const RegexPrefilter prefilter(pattern, false);
  ASSERT_EQ(prefilter.clauses().size(), 1u);
  EXPECT_EQ(prefilter.clauses()[0], std::vector<std::string>{std::string(64, 'a')});
  EXPECT_TRUE(prefilter.MayMatch(std::string(64, 'a')));
  EXPECT_FALSE(prefilter.MayMatch(std::string(63, 'a')));
}

TEST(RegexPrefilterTest, RejectsOnlyTextsWithoutTheLiterals) {
  const RegexPrefilter plain("(公園|駅前).*散歩", false);
  EXPECT_TRUE(plain.MayMatch("駅前から散歩"));
  EXPECT_TRUE(plain.MayMatch("散歩の後で公園"));  // the engine decides the order
  EXPECT_FALSE(plain.MayMatch("公園で休んだ"));
  EXPECT_FALSE(plain.MayMatch(""));
  const RegexPrefilter folded("Visual Studio", true);
  EXPECT_TRUE(folded.MayMatch("in VISUAL studio today"));
  EXPECT_FALSE(folded.MayMatch("visual  studio"));
  // Every byte is looked at, a NUL included.
  EXPECT_TRUE(folded.MayMatch(std::string_view("x\0visual studio", 15)));
  EXPECT_TRUE(RegexPrefilter().MayMatch("anything"));
}

// Long texts ignoring case are read piece by piece: a literal is found
// wherever it lies, across any piece's end.
TEST(RegexPrefilterTest, FindsLiteralsAnywhereInLongTextsIgnoringCase) {
  const RegexPrefilter prefilter("(Visual Studio|Xcode).*(report|diary)", true);
  for (std::size_t power = 1024; power <= 65536; power *= 2) {
    for (std::size_t offset = power - 16; offset <= power + 2; ++offset) {
      std::string text(power + 64, '.');
      text.replace(offset, 13, "VISUAL studio");
      text += "Diary";
      EXPECT_TRUE(prefilter.MayMatch(text)) << offset;
      text[offset + 6] = '_';
      EXPECT_FALSE(prefilter.MayMatch(text)) << offset;
    }
  }
}

}  // namespace
}  // namespace quorvane
