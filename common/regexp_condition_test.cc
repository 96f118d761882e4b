#include "common/regexp_condition.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/regex_matcher.h"
#include "common/regex_prefilter.h"
#include "common/testing/random_regex.h"

namespace quorvane {
namespace {

// Random patterns from the syntax the prefilter reads (and some it does not),
// over random texts of the same bytes. Back references only outside every
// group: TRE's matcher crashes on some references inside the group they name.
testing::RandomRegexMaker PatternMaker(std::uint32_t seed) {
  testing::RandomRegexGrammar grammar;
  grammar.atoms = {"a",           "b",    "A",     "B",   "c",    "公",          "園",   "日記",
                   " ",           "ab",   "aB",    ".",   "^",    "$",           "[ab]", "[^a]",
                   "[[:alpha:]]", "[]a]", "\\.",   "\\w", "\\b",  "\\<",         "\\t",  "(?:a)",
                   "(?i)",        "\\(",  "[A-Z]", "\\s", "\\d",  "[[:upper:]]", "\xE5", "x",
                   "\xC4",        "Ä",    "ä",     "\\-", "\\\"", "\\'",         "\\`",  "\\/",
                   "\\=",         "\\_",  "\\~",   "\\,"};
  grammar.quantifiers = {"*", "+", "?", "{2}", "{0,1}", "{1,2}", "{0}", "{1,}", "*?", "+?", "??"};
  grammar.text_pieces = {"a", "b",        "A", "B",  "c", "公",   "園",   "日", "記",
                         " ", "\xE5\x85", ".", "\n", "x", "\xC4", "\xE4", "Ä",  "ä",
                         "-", "\"",       "'", "`",  "/", "=",    "_",    "~",  ","};
  grammar.text_length_bound = 14;
  grammar.back_reference_one_in = 20;
  return testing::RandomRegexMaker(std::move(grammar), seed);
}

// TRE alone is the oracle: the condition (prefilter, then the C library's
// matcher or TRE) answers as it does for every pattern and text.
TEST(RegexpConditionTest, AnswersAsTheEngineAloneOnRandomPatterns) {
  constexpr int kPatterns = 4000;
  constexpr int kTextsPerPattern = 30;
  testing::RandomRegexMaker maker = PatternMaker(20261213);
  int rejected = 0;
  int matched = 0;
  int plain = 0;
  for (int p = 0; p < kPatterns; ++p) {
    const std::string pattern = maker.Pattern();
    std::vector<std::string> texts;
    for (int t = 0; t < kTextsPerPattern; ++t) texts.push_back(maker.Text());
    for (bool ignore_case : {false, true}) {
      RegexMatcher matcher;
      if (!matcher.Compile(pattern, kRegexExtended | (ignore_case ? kRegexIgnoreCase : 0))) {
        continue;
      }
      const RegexPrefilter prefilter(pattern, ignore_case);
      const RegexpCondition condition(pattern, ignore_case);
      plain += prefilter.plain_syntax() ? 1 : 0;
      for (const std::string& text : texts) {
        const bool engine = matcher.Matches(text.c_str());
        const bool may = prefilter.MayMatch(text);
        matched += engine ? 1 : 0;
        rejected += may ? 0 : 1;
        ASSERT_TRUE(may || !engine) << "pattern \"" << pattern << "\" text \"" << text << "\""
                                    << (ignore_case ? " ignoring case" : "");
        ASSERT_EQ(condition.Matches(text), engine)
            << "pattern \"" << pattern << "\" text \"" << text << "\""
            << (ignore_case ? " ignoring case" : "");
      }
    }
  }
  // The cases exercise both ways.
  EXPECT_GT(rejected, kPatterns);
  EXPECT_GT(matched, kPatterns);
  EXPECT_GT(plain, kPatterns / 4);
}

TEST(RegexpConditionTest, UncompiledPatternsAndNulsAnswerAsTheEngine) {
  EXPECT_FALSE(RegexpCondition("(", false).Matches("("));
  EXPECT_FALSE(RegexpCondition("a{2,1}", false).Matches("aa"));
  // The engines stop at the first NUL; the prefilter sees past it.
  const std::string text("x\0abc", 5);
  EXPECT_FALSE(RegexpCondition("abc", false).Matches(text));
  EXPECT_TRUE(RegexpCondition("x", false).Matches(text));
  EXPECT_TRUE(RegexpCondition("", true).Matches(""));
}

// A search the JIT matcher gives up on (runaway backtracking) is answered by
// a POSIX engine, as are the texts after it.
TEST(RegexpConditionTest, SearchesTheJitMatcherGivesUpOnAreAnswered) {
  const RegexpCondition condition("(a|a)*b", false);
  const std::string runaway = std::string(40, 'a') + "xb";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(condition.Matches(runaway));
    EXPECT_TRUE(condition.Matches("aab"));
    EXPECT_FALSE(condition.Matches("aax"));
  }
}

}  // namespace
}  // namespace quorvane
