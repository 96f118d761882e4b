#include "common/regex_syntax.h"

#include <gtest/gtest.h>

#include <string>

#include "common/posix_pattern_text.h"
#include "common/posix_to_pcre2.h"
#include "common/regex_matcher.h"

namespace quorvane {
namespace {

TEST(RegexSyntaxTest, ReadsWhatEachEngineTakes) {
  struct Case {
    const char* pattern;
    bool read;
    bool plain;
    bool tre_misreads;
  };
  const Case kCases[] = {
      {"abc", true, true, false},
      {"^(a|b)*[[:alpha:]x-z]{2,3}\\.$", true, true, false},
      {"\\w+\\s\\d\\t", true, true, false},  // TRE's sets and bytes
      {"a]}", true, true, false},
      {"[a\\]", true, true, false},
      {"[^a-bb-c]", true, true, true},
      {"[^a[a-z]", true, true, true},
      {"[^a-cb]", true, true, false},  // overlapping without reaching past
      {"[a-bb-c]", true, true, false},
      {"(ab{0}|c){2}", true, true, true},
      {"a{0,0}", true, true, true},
      {"a{0,1}", true, true, false},
      // TRE's own syntax: read, but for TRE alone.
      {"(a)\\1", true, false, false},
      {"\\<(ab{0}|c)\\b", true, false, true},
      {"a*?", true, false, false},
      {"a^b", true, false, false},
      {"[a-c-e]", true, false, false},
      // Left unread.
      {"(?i)a", false, false, false},
      {"a{~1}", false, false, false},
      {"\\q", false, false, false},
      {"*a", false, false, false},
      {"a{", false, false, false},
      {"(a", false, false, false},
      {"a)", false, false, false},
      {"a*?*?*?", false, false, false},
  };
  for (const Case& c : kCases) {
    const RegexSyntax syntax = ReadRegexSyntax(c.pattern, false);
    EXPECT_EQ(syntax.read, c.read) << c.pattern;
    EXPECT_EQ(syntax.plain, c.plain) << c.pattern;
    EXPECT_EQ(syntax.tre_misreads, c.tre_misreads) << c.pattern;
  }
}

// Ignoring case, ranges take in their letters' other case first, so
// overlaps appear that the pattern does not show.
TEST(RegexSyntaxTest, OverlapsAfterFoldingCount) {
  EXPECT_FALSE(ReadRegexSyntax("[^a-cB-D]", false).tre_misreads);
  EXPECT_TRUE(ReadRegexSyntax("[^a-cB-D]", true).tre_misreads);
  const RegexSyntax syntax = ReadRegexSyntax("[^a-cB-D]", true);
  ASSERT_EQ(syntax.root.kind, RegexNode::Kind::kSet);
  for (const char c : {'a', 'A', 'c', 'C', 'd', 'D'}) EXPECT_FALSE(syntax.root.set[c]) << c;
  for (const char c : {'e', 'E', '-', '\n'}) EXPECT_TRUE(syntax.root.set[c]) << c;
}

TEST(RegexSyntaxTest, WritesPatternsWithoutWhatTreMisreads) {
  struct Case {
    const char* pattern;
    bool ignore_case;
    const char* tre_safe;
    const char* case_free;  // for plain patterns
  };
  const Case kCases[] = {
      // Every byte but NUL, "a", "b" and "c", the specials where they are
      // themselves.
      {"[^a-bb-c]", false, "[]\x01-,.-Z\\_`d-\xff[^-]", "[]\x01-,.-Z\\_`d-\xff[^-]"},
      {"(ab{0}|c){2}", false, "(a|c){2}", "(a|c){2}"},
      {"(ab{0}|c){2}", true, "(a|c){2}", "([Aa]|[Cc]){2}"},
      {"x(a(b){0}|c)", false, "x(a|c)", "x(a|c)"},
      {"[]^a-][[:digit:]]", false, "[]a^-][0-9]", "[]a^-][0-9]"},
      {"[\\^]", false, "[\\^]", "[\\^]"},
      {"[-^]", false, "[-^]", "[-^]"},
      {"[[^]", false, "[[^]", "[[^]"},
      {"[\\^]\\.", true, "[\\^]\\.", "[\\^]\\."},
      // A reference keeps counting the groups of what was left out.
      {"(x)(a(y){0}|c){2}\\1", false, "(x)(a()|c){2}\\1", nullptr},
  };
  for (const Case& c : kCases) {
    const RegexSyntax syntax = ReadRegexSyntax(c.pattern, c.ignore_case);
    ASSERT_TRUE(syntax.read) << c.pattern;
    EXPECT_EQ(TreSafePattern(syntax), c.tre_safe) << c.pattern;
    if (c.case_free != nullptr) {
      EXPECT_EQ(CaseFreePattern(syntax), c.case_free) << c.pattern;
    }
    RegexMatcher tre;
    EXPECT_TRUE(tre.Compile(TreSafePattern(syntax), kRegexExtended)) << c.pattern;
  }
}

// However long the pattern, the reading takes a bounded stack: groups nest
// at most kMaxPatternDepth deep, everything else is read in a loop.
TEST(RegexSyntaxTest, LongPatternsReadWithinABoundedStack) {
  const std::string deep = std::string(200000, '(') + "a" + std::string(200000, ')');
  EXPECT_FALSE(ReadRegexSyntax(deep, false).read);
  const std::string nested =
      std::string(kMaxPatternDepth, '(') + "a" + std::string(kMaxPatternDepth, ')');
  EXPECT_TRUE(ReadRegexSyntax(nested, false).read);
  EXPECT_TRUE(PosixToPcre2(nested, false).has_value());

  const RegexSyntax literal = ReadRegexSyntax(std::string(200000, 'a'), false);
  ASSERT_TRUE(literal.read);
  EXPECT_EQ(literal.root.kind, RegexNode::Kind::kLiteral);

  std::string alternatives = "a";
  for (int i = 0; i < 20000; ++i) alternatives += "|b{0}[^a-cb-d]";
  const RegexSyntax wide = ReadRegexSyntax(alternatives, true);
  ASSERT_TRUE(wide.read);
  EXPECT_TRUE(wide.tre_misreads);
  EXPECT_FALSE(TreSafePattern(wide).empty());
  EXPECT_FALSE(CaseFreePattern(wide).empty());

  std::string stacked = "a";
  for (int i = 0; i < 100000; ++i) stacked += "*?";
  EXPECT_FALSE(ReadRegexSyntax(stacked, false).read);
}

}  // namespace
}  // namespace quorvane
