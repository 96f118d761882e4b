#include "common/regexp_condition.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/posix_pattern_text.h"
#include "common/posix_regex.h"
#include "common/regex_matcher.h"
#include "common/regex_prefilter.h"
#include "common/regex_syntax.h"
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

std::string Shown(const std::string& pattern, const std::string& text, bool ignore_case) {
  return "pattern \"" + pattern + "\" text \"" + text + "\"" +
         (ignore_case ? " ignoring case" : "");
}

// Random patterns of POSIX syntax alone, with the shapes TRE answers
// wrongly: negated bracket expressions of overlapping ranges ("[^a-bb-c]"),
// items repeated at most zero times ("(ab{0}|c){2}"), and bounded repeats of
// groups that hold bounded repeats ("((.{1,2}){2}|a){2}"). No range holds
// letters and other bytes alike, where the C library's folding slips.
testing::RandomRegexMaker PosixPatternMaker(std::uint32_t seed) {
  testing::RandomRegexGrammar grammar;
  grammar.atoms = {"a", "b",   "c",   "A", "B", "ab", "x",   ".",
                   ".", "\\.", "\\(", "]", "}", "é",  "\xC4"};
  grammar.quantifiers = {"*",     "+",   "?",     "{0}",  "{0,0}", "{0,1}",
                         "{1,2}", "{2}", "{1,3}", "{2,}", "{0,2}", "{3}"};
  grammar.text_pieces = {"a", "b", "c", "d", "A", "B", "C", "x", "X",  ".",    "(",    "-",
                         "^", "]", "}", "5", "0", "*", "/", "é", "\n", "\xC4", "\xA0", "\xE4"};
  grammar.text_length_bound = 12;
  grammar.nul_one_in = 40;
  grammar.anchor_one_in = 6;
  grammar.bracket_one_in = 3;
  grammar.bracket_ranges = {"a-b", "b-c", "a-c", "b-d", "a-z", "A-B",       "B-C",
                            "A-D", "0-5", "3-9", " -/", "*-0", "\x80-\xBF", "\xA0-\xFF"};
  grammar.no_leading_close_range = true;
  return testing::RandomRegexMaker(std::move(grammar), seed);
}

// The C library, compiled from the pattern as written, is the oracle: the
// condition answers every pattern and text as it does, TRE being wrong on
// some of them.
TEST(RegexpConditionTest, AnswersAsPosixSaysOnRandomPatternsTreMisreads) {
  constexpr int kPatterns = 4000;
  constexpr int kTextsPerPattern = 30;
  testing::RandomRegexMaker maker = PosixPatternMaker(20260517);
  int compared = 0;
  int matched = 0;
  int tre_wrong = 0;
  int misread_patterns = 0;
  testing::ForEachRandomCase(
      maker, kPatterns, kTextsPerPattern,
      [&](const std::string& pattern, bool ignore_case, const RegexMatcher& tre,
          const testing::RandomTexts& texts) {
        // It refuses what POSIX leaves undefined (a range ending in a class),
        // and, ignoring case, ranges such as "]-a" whose ends fold apart.
        PosixRegex c_library;
        if (!c_library.Compile(pattern, ignore_case)) return;
        misread_patterns += ReadRegexSyntax(pattern, ignore_case).tre_misreads ? 1 : 0;
        const RegexpCondition condition(pattern, ignore_case);
        for (const std::string& text : texts) {
          const bool expected = c_library.Matches(text.c_str());
          ++compared;
          matched += expected ? 1 : 0;
          tre_wrong += tre.Matches(text.c_str()) != expected ? 1 : 0;
          ASSERT_EQ(condition.Matches(text), expected) << Shown(pattern, text, ignore_case);
        }
      });
  // Most patterns are compared, both answers occur, and the patterns reach
  // what TRE misreads.
  EXPECT_GT(compared, kPatterns * kTextsPerPattern);
  EXPECT_GT(matched, compared / 10);
  EXPECT_LT(matched, compared - compared / 10);
  EXPECT_GT(misread_patterns, kPatterns / 20);
  EXPECT_GT(tre_wrong, 0);
}

// The shapes TRE misreads, as POSIX reads them; each pattern also with TRE's
// own syntax beside it, which TRE alone answers (on the pattern written
// without those shapes).
TEST(RegexpConditionTest, AnswersWhatTreMisreadsAsPosixSays) {
  struct Case {
    const char* pattern;
    bool ignore_case;
    const char* text;
    bool expected;
  };
  const Case kCases[] = {
      {"[^a-bb-c]", false, "c", false},
      {"[^a-bb-c]", false, "d", true},
      {"[^a-bb-c]", true, "C", false},
      {"[^a[a-z]", false, "cxb", false},
      {"[^a[a-z]", false, "cxB", true},
      {"(ab{0}|c){2}", false, "a", false},
      {"(ab{0}|c){2}", false, "ac", true},
      {"(ab{0,0}|c){2}", true, "A", false},
      {"x(a(b){0}|c){2}", false, "xa", false},
      {"((.{1,2}){2}|a){2}", false, "xy", false},
      {"((.{1,2}){2}|a){2}", false, "xya", true},
      {"(([a-z]{1,3}){2}|a){2}", true, "XA", false},
      {"\\<(ab{0}|c){2}", false, "a", false},
      {"\\<(ab{0}|c){2}", false, "ca", true},
      {"[^a-bb-c]\\b", false, "c", false},
      {"[^a-bb-c]\\b", false, "x", true},
      {"(x)(a(y){0}|c){2}\\1", false, "xacx", true},
      {"(x)(a(y){0}|c){2}\\1", false, "xax", false},
  };
  for (const Case& c : kCases) {
    const std::string shown = Shown(c.pattern, c.text, c.ignore_case);
    EXPECT_EQ(RegexpCondition(c.pattern, c.ignore_case).Matches(c.text), c.expected) << shown;
    // The C library agrees wherever it reads the pattern as TRE would.
    PosixRegex c_library;
    if (c_library.Compile(c.pattern, c.ignore_case)) {
      EXPECT_EQ(c_library.Matches(c.text), c.expected) << shown;
    }
  }
}

// TRE alone is the oracle for its own syntax: the condition (prefilter,
// then the JIT matcher, the C library's matcher or TRE) answers as it does
// for every pattern and text, but where anchors stand inside a pattern:
// there the C library's reading is the one kept.
TEST(RegexpConditionTest, AnswersAsTheEngineAloneOnRandomPatterns) {
  constexpr int kPatterns = 4000;
  constexpr int kTextsPerPattern = 30;
  testing::RandomRegexMaker maker = PatternMaker(20261213);
  int rejected = 0;
  int matched = 0;
  int plain = 0;
  testing::ForEachRandomCase(maker, kPatterns, kTextsPerPattern,
                             [&](const std::string& pattern, bool ignore_case,
                                 const RegexMatcher& tre, const testing::RandomTexts& texts) {
                               const RegexPrefilter prefilter(pattern, ignore_case);
                               const RegexpCondition condition(pattern, ignore_case);
                               const RegexSyntax syntax = ReadRegexSyntax(pattern, ignore_case);
                               plain += syntax.plain ? 1 : 0;
                               PosixRegex c_library;
                               if (syntax.anchors_inside) {
                                 // TRE's escapes written as the sets they are.
                                 ASSERT_TRUE(c_library.Compile(CaseFreePattern(syntax), false))
                                     << pattern;
                               }
                               for (const std::string& text : texts) {
                                 const bool engine = syntax.anchors_inside
                                                         ? c_library.Matches(text.c_str())
                                                         : tre.Matches(text.c_str());
                                 const bool may = prefilter.MayMatch(text);
                                 matched += engine ? 1 : 0;
                                 rejected += may ? 0 : 1;
                                 ASSERT_TRUE(may || !engine) << Shown(pattern, text, ignore_case);
                                 ASSERT_EQ(condition.Matches(text), engine)
                                     << Shown(pattern, text, ignore_case);
                               }
                             });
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
