#include "common/jit_regex.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/posix_pattern_text.h"
#include "common/posix_regex.h"
#include "common/posix_to_pcre2.h"
#include "common/regex_matcher.h"
#include "common/regex_syntax.h"
#include "common/testing/random_regex.h"

namespace quorvane {
namespace {

using Answer = JitRegex::Answer;

// TRE's answer, the reference, for a text read as far as its first NUL.
bool TreMatches(const std::string& pattern, bool ignore_case, const std::string& text,
                bool* compiled) {
  RegexMatcher matcher;
  *compiled = matcher.Compile(pattern, kRegexExtended | (ignore_case ? kRegexIgnoreCase : 0));
  return *compiled && matcher.Matches(text.c_str());
}

// Random patterns of plain syntax and random texts over bytes they use:
// ASCII letters of both cases, UTF-8 characters, lone high bytes (some of
// them letters or spaces in Latin-1 or Unicode), punctuation, newlines and
// NULs.
testing::RandomRegexMaker PlainPatternMaker(std::uint32_t seed) {
  testing::RandomRegexGrammar grammar;
  grammar.atoms = {"a",    "b",    "A",    "B",    "z",    "0",    "公",  "é",   "Ä",
                   "ä",    "\xC4", "\xE4", "\xB5", "\xFF", "\x85", " ",   "\t",  "\n",
                   "-",    "_",    "`",    "'",    ".",    ".",    "\\.", "\\[", "\\]",
                   "\\\\", "\\(",  "\\)",  "\\*",  "\\+",  "\\?",  "\\{", "\\}", "\\|",
                   "\\^",  "\\$",  "\\-",  "\\/",  "\\_",  "\\~",  "\\,", "ab"};
  grammar.quantifiers = {"*", "+", "?", "{2}", "{0,1}", "{1,3}", "{0}", "{1,}", "{3}", "{0,2}"};
  grammar.text_pieces = {"a",    "b", "A",  "B",    "z",    "Z",    "0",    "7",    "公",
                         "é",    "Ä", "ä",  "\xC4", "\xE4", "\xB5", "\xFF", "\x85", "\xA0",
                         "\xDF", " ", "\t", "\n",   "-",    "]",    "^",    ".",    "*",
                         "$",    "|", "(",  "\\",   "`",    "'",    "_",    "\x7F", "\x01"};
  grammar.text_length_bound = 16;
  grammar.nul_one_in = 40;
  grammar.anchor_one_in = 6;
  grammar.bracket_one_in = 4;
  return testing::RandomRegexMaker(std::move(grammar), seed);
}

std::string Shown(const std::string& pattern, const std::string& text, bool ignore_case) {
  return "pattern \"" + pattern + "\" text \"" + text + "\"" +
         (ignore_case ? " ignoring case" : "");
}

// The C library is the oracle, and ignoring case TRE (the C library folds
// the ends of a range such as "Y-b" rather than its members), where TRE is
// not known to misread the pattern; where TRE and the C library then part
// (TRE slips on some bounded repeats of groups), neither is trusted.
TEST(JitRegexTest, AnswersAsPosixOnRandomPlainPatterns) {
  constexpr int kPatterns = 6000;
  constexpr int kTextsPerPattern = 30;
  testing::RandomRegexMaker maker = PlainPatternMaker(20261213);
  int compiled_patterns = 0;
  int matched = 0;
  int unmatched = 0;
  int disagreements = 0;
  int gave_up = 0;
  testing::ForEachRandomCase(
      maker, kPatterns, kTextsPerPattern,
      [&](const std::string& pattern, bool ignore_case, const RegexMatcher& tre,
          const testing::RandomTexts& texts) {
        PosixRegex c_library;
        c_library.Compile(pattern, ignore_case);
        JitRegex jit;
        if (!jit.Compile(pattern, ignore_case)) return;
        ++compiled_patterns;
        const bool tre_misreads = ReadRegexSyntax(pattern, ignore_case).tre_misreads;
        for (const std::string& text : texts) {
          const bool by_tre = tre.Matches(text.c_str());
          const bool by_c_library = c_library.compiled() ? c_library.Matches(text.c_str()) : by_tre;
          bool expected = by_c_library;
          if (ignore_case || !c_library.compiled()) {
            if (tre_misreads) continue;
            if (by_tre != by_c_library) {
              ++disagreements;
              continue;
            }
            expected = by_tre;
          }
          (expected ? matched : unmatched) += 1;
          // Runaway backtracking (as in "(.*|x)*y") gives up, for the caller
          // to ask a POSIX engine.
          const Answer answer = jit.Matches(text);
          if (answer == Answer::kUnknown) {
            ++gave_up;
            continue;
          }
          ASSERT_EQ(answer == Answer::kYes, expected)
              << Shown(pattern, text, ignore_case) << " as "
              << PosixToPcre2(pattern, ignore_case).value_or("?");
        }
      });
  // Most patterns are taken, and the texts exercise both answers.
  EXPECT_GT(compiled_patterns, kPatterns);
  EXPECT_GT(matched, kPatterns * 3);
  EXPECT_GT(unmatched, kPatterns * 3);
  EXPECT_LT(disagreements, (matched + unmatched) / 1000);
  EXPECT_LT(gave_up, (matched + unmatched) / 1000);
}

// The pattern written out with explicit sets and both cases of every letter
// (what the C library is given when the JIT matcher gives up) answers as the
// translation does, ignoring case or not.
TEST(JitRegexTest, CaseFreePatternAnswersAsTheTranslation) {
  testing::RandomRegexMaker maker = PlainPatternMaker(20260602);
  int compared = 0;
  const auto compare = [&](const std::string& pattern, bool ignore_case, const RegexMatcher&,
                           const testing::RandomTexts& texts) {
    const RegexSyntax syntax = ReadRegexSyntax(pattern, ignore_case);
    JitRegex jit;
    if (!syntax.plain || !jit.Compile(syntax)) return;
    PosixRegex case_free;
    ASSERT_TRUE(case_free.Compile(CaseFreePattern(syntax), false))
        << pattern << " as " << CaseFreePattern(syntax);
    for (const std::string& text : texts) {
      const Answer answer = jit.Matches(text);
      if (answer == Answer::kUnknown) continue;
      ++compared;
      ASSERT_EQ(case_free.Matches(text.c_str()), answer == Answer::kYes)
          << Shown(pattern, text, ignore_case) << " as " << CaseFreePattern(syntax);
    }
  };
  testing::ForEachRandomCase(maker, 2000, 20, compare);
  EXPECT_GT(compared, 2000 * 20);
}

// Every byte against every byte, as a literal and in a bracket expression:
// case folds ASCII letters only, for PCRE2's tables as for TRE.
TEST(JitRegexTest, FoldsAsTreForEveryByte) {
  for (bool ignore_case : {false, true}) {
    for (int p = 1; p < 256; ++p) {
      const std::string byte(1, static_cast<char>(p));
      for (const std::string& pattern : {byte == "\\" ? "\\\\" : byte, "[" + byte + "]"}) {
        JitRegex jit;
        bool tre_compiled = false;
        TreMatches(pattern, ignore_case, "", &tre_compiled);
        if (!tre_compiled || !jit.Compile(pattern, ignore_case)) continue;
        for (int t = 1; t < 256; ++t) {
          const std::string text(1, static_cast<char>(t));
          bool unused = false;
          const bool expected = TreMatches(pattern, ignore_case, text, &unused);
          ASSERT_EQ(jit.Matches(text) == Answer::kYes, expected)
              << "byte " << p << " text byte " << t << (ignore_case ? " ignoring case" : "");
        }
      }
    }
  }
}

TEST(JitRegexTest, EdgeCasesAnswerAsTre) {
  struct Case {
    const char* pattern;
    bool ignore_case;
    std::string text;
    bool expected;
  };
  const Case kCases[] = {
      {"a$", false, "a\n", false},  // "$" is the text's end only
      {"a$", false, "xa", true},
      {"^$", false, "\n", false},
      {"^$", false, "", true},
      {"a.b", false, "a\nb", true},  // "." takes a newline
      {"a[^x]b", false, "a\nb", true},
      {"^b", false, "a\nb", false},  // "^" is the text's start only
      {"a|", false, "zzz", true},    // an empty alternative matches anywhere
      {"(|b)c", false, "c", true},
      {"()", false, "", true},
      {"a{2,3}", false, "ab", false},
      {"\\.", false, "a", false},
      {"a", false, std::string("\0a", 2), false},  // a NUL ends the text
      {"a$", false, std::string("a\0b", 3), true},
      {"公", false, "\xE5\x85\xAC", true},
      {"[公]", false, "\xE5", true},  // a bracket expression is a byte set
      {".", false, "\xFF", true},
      {"[]a]", false, "]", true},
      {"[^]a]", false, "]", false},
      {"[a-]", false, "-", true},
      {"[[:alpha:]]", false, "\xC4", false},  // classes are ASCII only
      {"[[:space:]]", false, "\x85\xA0", false},
      {"[[:punct:]]", false, "`", true},
      {"[^a]", true, "A", false},
      {"[^[:lower:]]", true, "A", false},
      {"[[:upper:]]", true, "q", true},
      {"[A-C]", true, "b", true},
      {"[Y-b]", true, "y", true},
      {"ä", true, "Ä", false},  // only ASCII letters fold
      {"\xE4", true, "\xC4", false},
      {"it was good\\. *$", true, "IT WAS GOOD.  ", true},
      // TRE's class and control escapes are the sets and bytes they stand
      // for; a lone "]" or "}", a backslash in a bracket expression and
      // escaped punctuation are themselves.
      {"\\w\\W\\s\\S\\d\\D", false, "_-\t.5x", true},
      {"\\w", true, "\xC4", false},
      {"\\t\\n\\e", false, "\t\n\x1b", true},
      {"a]}", false, "a]}", true},
      {"[a\\]]", false, "\\]", true},
      {"\\`\\'", false, "`'", true},
      {"[--/][!--]", false, ".-", true},
  };
  for (const Case& c : kCases) {
    const std::string shown = Shown(c.pattern, c.text, c.ignore_case);
    bool tre_compiled = false;
    EXPECT_EQ(TreMatches(c.pattern, c.ignore_case, c.text, &tre_compiled), c.expected) << shown;
    JitRegex jit;
    ASSERT_TRUE(jit.Compile(c.pattern, c.ignore_case)) << shown;
    EXPECT_EQ(jit.Matches(c.text), c.expected ? Answer::kYes : Answer::kNo) << shown;
  }
}

TEST(JitRegexTest, RefusesWhatItCannotTranslate) {
  for (const char* pattern :
       {"(a)\\1",  "a\\b",       "\\<a",    "(?:a)", "a*?",           "a**", "x^",    "$x", "^*",
        "[[.a.]]", "[[=a=]]",    "[a-c-e]", "[z-a]", "[[:alpha:]-z]", "a{2", "a{,3}", "(",  ")",
        "*a",      "[[:nope:]]", "a{256}",  "\\q"}) {
    JitRegex jit;
    EXPECT_FALSE(jit.Compile(pattern, false)) << pattern;
    EXPECT_EQ(jit.Matches("a"), Answer::kUnknown) << pattern;
  }
}

// The shapes TRE misreads are translated as POSIX reads them, as the C
// library answers.
TEST(JitRegexTest, TranslatesWhatTreMisreadsAsTheCLibraryAnswers) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  const Case kCases[] = {{"[^a-bb-c]", "c"},       {"[^a-bb-c]", "d"},          {"[^a[a-z]", "cxb"},
                         {"(ab{0}|c){2}", "a"},    {"(ab{0}|c){2}", "ac"},      {"x{0}y", "y"},
                         {"(ab{0,0}|c){2}", "ca"}, {"((.{1,2}){2}|a){2}", "xy"}};
  for (const Case& c : kCases) {
    PosixRegex c_library;
    ASSERT_TRUE(c_library.Compile(c.pattern, false)) << c.pattern;
    JitRegex jit;
    ASSERT_TRUE(jit.Compile(c.pattern, false)) << c.pattern;
    EXPECT_EQ(jit.Matches(c.text) == Answer::kYes, c_library.Matches(c.text))
        << Shown(c.pattern, c.text, false);
  }
}

// A repeat after a group of alternatives that differ in length (one of them
// empty, or in a group of its own, or ignoring case), where PCRE2 10.42's
// JIT start-up optimizations once answered "no match": as the C library.
TEST(JitRegexTest, AnswersAsTheCLibraryAfterAlternativesOfUnequalLength) {
  const char* const kPatterns[] = {
      "(a.|a)y*x",  "(.|)x*x",   "((.|).*)b{1,2}", "(a[^z]|a)y*x", "(a|)b*a",        "(a|)(b|y*a)",
      "x(ab|a)y+z", "(a|ab)[xy]*b", "((a|ab))c*d",  "(a|ab){2}c*d", "(ab|cd)y*x", "^(a.|a)y*x"};
  const char* const kTexts[] = {"ax", "xy", "bx", "a", "aayx", "xaz", "xabyz", "aab", "aabd",
                                "abad", "cdx", "azx", "aax", "", "yyy"};
  for (const bool ignore_case : {false, true}) {
    for (const char* pattern : kPatterns) {
      PosixRegex c_library;
      ASSERT_TRUE(c_library.Compile(pattern, ignore_case)) << pattern;
      JitRegex jit;
      ASSERT_TRUE(jit.Compile(pattern, ignore_case)) << pattern;
      for (const std::string text : kTexts) {
        EXPECT_EQ(jit.Matches(text) == Answer::kYes, c_library.Matches(text.c_str()))
            << Shown(pattern, text, ignore_case) << " as "
            << PosixToPcre2(pattern, ignore_case).value_or("?");
      }
    }
  }
}

// Backtracking that runs past PCRE2's limits gives no answer rather than a
// wrong one.
TEST(JitRegexTest, ExhaustedSearchGivesNoAnswer) {
  JitRegex jit;
  ASSERT_TRUE(jit.Compile("(a|a)*b", false));
  EXPECT_EQ(jit.Matches(std::string(40, 'a') + "xb"), Answer::kUnknown);
  EXPECT_EQ(jit.Matches("aab"), Answer::kYes);
}

}  // namespace
}  // namespace quorvane
