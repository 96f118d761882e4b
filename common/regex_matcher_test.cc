/*
 * Tests RegexFindAll, RegexMatcher and CompileOncePerThread against the behaviour their header
 * promises. Expected matches are compared as Span values that keep positions and text and drop
 * groups. Groups, cancelling, compile errors, search offsets and line flags each have their own
 * test. A randomized test checks that the literal prefilter inside Compile never loses a match
 * that RegexFindAll finds without it. A final test switches the process to a UTF-8 locale and
 * checks that matching stays byte-wise.
 */
#include "common/regex_matcher.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/random_regex.h"

namespace quorvane {
namespace {

// Both compile flags together, 1 | 2 = 3.
constexpr int kExtendedIgnoreCase = kRegexExtended | kRegexIgnoreCase;

// Cancel callback that never stops a scan.
bool Never() { return false; }

// Keeps only position and text, so table rows need not list groups; the defaulted == compares all
// three fields.
struct Span {
  std::uint64_t start;
  std::uint64_t end;
  std::string text;
  bool operator==(const Span&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print Spans in failure
// messages.
void PrintTo(const Span& span, std::ostream* out) {
  *out << "[" << span.start << ", " << span.end << ") \"" << span.text << "\"";
}

std::vector<Span> Spans(const std::vector<RegexMatch>& matches) {
  std::vector<Span> spans;
  for (const RegexMatch& m : matches) spans.push_back({m.start, m.end, m.text});
  return spans;
}

struct FindAllCase {
  const char* name;
  std::string pattern;
  std::string text;
  int flags;
  bool advance_by_one;
  std::vector<Span> expected;
};

TEST(RegexFindAllTest, Table) {
  // Worked rows: "a+" on "caab" advancing by one finds [1,3), restarts at 2 and finds [2,3). "x*"
  // on "abc" gives an empty match at 0, 1, 2 and 3, each advancing one byte. Each kanji is three
  // UTF-8 bytes, so after the 9 bytes of "今日の" the first "日記" spans [9,15).
  const FindAllCase cases[] = {
      {"greedy run", "a+", "caab", kExtendedIgnoreCase, false, {{1, 3, "aa"}}},
      {"advance by one", "a+", "caab", kExtendedIgnoreCase, true, {{1, 3, "aa"}, {2, 3, "a"}}},
      {"empty matches", "x*", "abc", kRegexExtended, false,
       {{0, 0, ""}, {1, 1, ""}, {2, 2, ""}, {3, 3, ""}}},
      {"empty text", "x*", "", kRegexExtended, false, {{0, 0, ""}}},
      {"anchor only at the start", "^a", "aaa", kExtendedIgnoreCase, false, {{0, 1, "a"}}},
      {"end anchor", "a$", "aaa", kRegexExtended, false, {{2, 3, "a"}}},
      {"ignore case", "abc", "xABCabcAbC", kExtendedIgnoreCase, false,
       {{1, 4, "ABC"}, {4, 7, "abc"}, {7, 10, "AbC"}}},
      {"case kept without the flag", "abc", "xABCabc", kRegexExtended, false, {{4, 7, "abc"}}},
      {"no match", "z", "abc", kExtendedIgnoreCase, false, {}},
      {"japanese literal", "日記", "今日の日記と日記帳", kExtendedIgnoreCase, false,
       {{9, 15, "日記"}, {18, 24, "日記"}}},
      {"dot is one byte", "^.{3}", "日本", kRegexExtended, false, {{0, 3, "日"}}},
      {"word boundary and space", "\\bdiary\\s", "a diary day diaryx", kExtendedIgnoreCase,
       false, {{2, 8, "diary "}}},
      {"non-capturing group", "(?:ab)+", "abab-ab", kExtendedIgnoreCase, false,
       {{0, 4, "abab"}, {5, 7, "ab"}}},
      {"date", "([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})", "x 2024/2/29 and 2023/12/31",
       kExtendedIgnoreCase, false, {{2, 11, "2024/2/29"}, {16, 26, "2023/12/31"}}},
      {"NUL ends each search", "b", std::string("ab\0b", 4), kRegexExtended, false,
       {{1, 2, "b"}}},
  };
  // The case name is streamed so a failing row can be identified.
  for (const FindAllCase& c : cases) {
    EXPECT_EQ(Spans(RegexFindAll(c.pattern, c.text, Never, c.flags, c.advance_by_one)),
              c.expected)
        << c.name;
  }
}

TEST(RegexFindAllTest, GroupsAreTextsRelativeToEachSearch) {
  // The second search starts at byte 3, the end of "1-2". Group 2 took no part in the first match,
  // so its entry is "".
  const auto matches = RegexFindAll("([0-9]+)-(x)?([0-9]+)", "1-2 and 30-x40",
                                    Never, kExtendedIgnoreCase, false);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].groups, (std::vector<std::string>{"1", "", "2"}));
  EXPECT_EQ(matches[1].groups, (std::vector<std::string>{"30", "x", "40"}));
}

TEST(RegexFindAllTest, CancelStopsBeforeTheNextSearch) {
  // A cancel that answers true at its first ask allows no search at all.
  EXPECT_TRUE(RegexFindAll("a", "aaaa", [] { return true; }, kRegexExtended, false).empty());
  int asked = 0;
  // The third ask returns true, so exactly two searches run and two matches are kept.
  const auto matches =
      RegexFindAll("a", "aaaa", [&asked] { return ++asked > 2; }, kRegexExtended, false);
  EXPECT_EQ(matches.size(), 2u);
}

TEST(RegexFindAllTest, BadPatternsThrowWithTheLibraryMessage) {
  // Each of these patterns fails to compile in TRE.
  for (const char* pattern : {"(ab", "[a-", "a{2,1}", "[[:nope:]]", "a\\"}) {
    try {
      RegexFindAll(pattern, "text", Never, kExtendedIgnoreCase, false);
      ADD_FAILURE() << pattern << " compiled";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      // rfind with position 0 tests that the message starts with the prefix.
      EXPECT_EQ(message.rfind("regcomp failed: ", 0), 0u) << message;
      // The library's own message must follow the prefix.
      EXPECT_GT(message.size(), std::string("regcomp failed: ").size()) << pattern;
    }
  }
}

TEST(RegexFindAllTest, LongTextWithManyMatches) {
  std::string text;
  // Each repetition is 6 + 1 + 5 + 1 = 13 bytes. The last "entry" therefore starts 6 bytes before
  // the end: its 5 letters plus the trailing space.
  for (int i = 0; i < 20000; ++i) text += "日記 entry ";
  const auto matches = RegexFindAll("entry", text, Never, kExtendedIgnoreCase, false);
  ASSERT_EQ(matches.size(), 20000u);
  EXPECT_EQ(matches.back().start, text.size() - 6);
}

TEST(RegexMatcherTest, SearchFromAnOffset) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Compile("^a", kRegexExtended));
  RegexMatch match;
  // From offset 0, "^" can only match at byte 0, which holds 'b'.
  EXPECT_FALSE(matcher.Search("baa", 0, &match));
  // Offset 2 is treated as the start of the text, so "^a" matches there.
  ASSERT_TRUE(matcher.Search("baa", 2, &match));
  EXPECT_EQ(match.start, 2u);
  EXPECT_EQ(match.end, 3u);
  EXPECT_EQ(match.text, "a");
  EXPECT_TRUE(match.groups.empty());
}

TEST(RegexMatcherTest, GroupThatTookNoPartIsEmpty) {
  RegexMatcher matcher;
  // With case ignored, "B" is matched by the second branch, which leaves group 1 empty.
  ASSERT_TRUE(matcher.Compile("(a)|(b)", kExtendedIgnoreCase));
  RegexMatch match;
  ASSERT_TRUE(matcher.Search("xB", 0, &match));
  EXPECT_EQ(match.start, 1u);
  EXPECT_EQ(match.text, "B");
  EXPECT_EQ(match.groups, (std::vector<std::string>{"", "B"}));
}

TEST(RegexMatcherTest, RefusalsLeaveTheMatchUntouched) {
  RegexMatcher matcher;
  RegexMatch match;
  match.text = "kept";
  EXPECT_FALSE(matcher.compiled());
  EXPECT_FALSE(matcher.Search("abc", 0, &match));  // nothing compiled yet

  ASSERT_TRUE(matcher.Compile("x*", kRegexExtended));
  EXPECT_FALSE(matcher.Search("abc", -1, &match));
  EXPECT_FALSE(matcher.Search("abc", 4, &match));
  EXPECT_EQ(match.text, "kept");
  // An offset equal to the text's size is accepted and yields the empty match at the end; only
  // offset 4 counts as past the end.
  EXPECT_TRUE(matcher.Search("abc", 3, &match));  // the empty match at the end
  EXPECT_EQ(match.start, 3u);

  // A failed compile drops the pattern held before.
  EXPECT_FALSE(matcher.Compile("(", kRegexExtended));
  EXPECT_FALSE(matcher.compiled());
  match.text = "kept";
  EXPECT_FALSE(matcher.Search("abc", 0, &match));
  EXPECT_EQ(match.text, "kept");

  // The matcher compiles again after a failed compile.
  ASSERT_TRUE(matcher.Compile("B", kExtendedIgnoreCase));
  EXPECT_TRUE(matcher.Search("abc", 0, &match));
  EXPECT_EQ(match.start, 1u);
}

// The check for literals every match needs never hides a match: searches
// from every offset find what TRE alone finds (RegexFindAll compiles its
// pattern without the check), on random patterns of TRE's syntax, ignoring
// case or not, over texts that hold the literals now and then.
TEST(RegexMatcherTest, TheLiteralCheckNeverHidesAMatch) {
  // The atoms and text pieces share bytes, so the texts hold a pattern's literals often enough to
  // match.
  testing::RandomRegexGrammar grammar;
  grammar.atoms = {"a",    "b",   "ab", "Ab", "公",   "\\.", "\\w", "\\b",  ".",
                   "(?:x)", "\\t", "[ab]", "x", "\\d", "é",  "]",  "[^a-bb-c]"};
  grammar.quantifiers = {"*", "+", "?", "{2}", "{0}", "{1,2}", "*?"};
  grammar.text_pieces = {"a", "b", "A", "B", "x", "X", "公", "é", "\t", ".", "]", "1", " ", "c"};
  grammar.text_length_bound = 10;
  grammar.nul_one_in = 20;
  // The fixed seed makes every run draw the same patterns and texts.
  testing::RandomRegexMaker maker(std::move(grammar), 20260601);
  int matched = 0;
  for (int p = 0; p < 600; ++p) {
    const std::string pattern = maker.Pattern();
    for (int flags : {kRegexExtended, kExtendedIgnoreCase}) {
      RegexMatcher matcher;
      // Patterns that TRE rejects are skipped.
      if (!matcher.Compile(pattern, flags)) continue;
      for (int t = 0; t < 8; ++t) {
        const std::string text = maker.Text();
        const std::vector<RegexMatch> all = RegexFindAll(pattern, text, Never, flags, false);
        RegexMatch first;
        const bool found = matcher.Search(text, 0, &first);
        ASSERT_EQ(found, !all.empty()) << pattern << " on " << text;
        // c_str makes a NUL end the text for Matches, just as a NUL ends the text for Search.
        ASSERT_EQ(matcher.Matches(text.c_str()), !all.empty()) << pattern << " on " << text;
        if (found) {
          ++matched;
          EXPECT_EQ(first.start, all[0].start) << pattern << " on " << text;
          EXPECT_EQ(first.end, all[0].end) << pattern << " on " << text;
        }
      }
    }
  }
  // Guards against a vacuous pass in which almost no pattern matched.
  EXPECT_GT(matched, 600);
}

// A thread compiles a pattern once and keeps the most recent ones; each
// thread has its own.
TEST(RegexMatcherTest, CompiledOncePerThread) {
  // Cached matchers are keyed by both pattern and flags.
  const auto first = CompileOncePerThread("a(b|c)", kRegexExtended);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CompileOncePerThread("a(b|c)", kRegexExtended), first);
  // Same pattern, different flags, so a different matcher.
  EXPECT_NE(CompileOncePerThread("a(b|c)", kExtendedIgnoreCase), first);
  EXPECT_EQ(CompileOncePerThread("a(", kRegexExtended), nullptr);
  std::shared_ptr<const RegexMatcher> other;
  // Another thread has its own cache and compiles its own matcher.
  std::thread([&] { other = CompileOncePerThread("a(b|c)", kRegexExtended); }).join();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_TRUE(other->Matches("xac"));
  // Many others later the pattern is compiled again, and the one handed
  // out before still works.
  for (int i = 0; i < 200; ++i) CompileOncePerThread("x" + std::to_string(i), kRegexExtended);
  // After 200 newer patterns the first has left the cache. The shared_ptr held by the test keeps
  // the old matcher alive and usable.
  EXPECT_NE(CompileOncePerThread("a(b|c)", kRegexExtended), first);
  EXPECT_TRUE(first->Matches("ab"));
}

TEST(RegexMatcherTest, MatchesWithLineFlags) {
  // With both flags, neither "^" nor "$" can match anywhere, so "^abc$" fails while unanchored
  // patterns still match.
  const int kNeither = kRegexNotBeginningOfLine | kRegexNotEndOfLine;
  struct Case {
    const char* pattern;
    const char* text;
    int flags;
    bool matches;
  };
  const Case cases[] = {
      {"b", "abc", 0, true},          {"b", "abc", kNeither, true},
      {"^a", "abc", 0, true},         {"^a", "abc", kRegexNotBeginningOfLine, false},
      {"c$", "abc", 0, true},         {"c$", "abc", kRegexNotEndOfLine, false},
      {"^abc$", "abc", kNeither, false}, {"x|b", "abc", kNeither, true},
      {"日本", "日本語", kNeither, true}, {"z", "abc", 0, false},
  };
  for (const Case& c : cases) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Compile(c.pattern, kRegexExtended));
    EXPECT_EQ(matcher.Matches(c.text, c.flags), c.matches) << c.pattern << " " << c.flags;
  }
  RegexMatcher uncompiled;
  EXPECT_FALSE(uncompiled.Matches("abc", 0));
}

// Switches the process to a UTF-8 locale for one test, as GTK would.
class ProcessUtf8Locale {
 public:
  // setlocale's returned pointer may be overwritten by a later call, so the current locale name is
  // copied before switching.
  ProcessUtf8Locale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    // Tries two common UTF-8 locale names; active_ stays false when neither exists.
    active_ = std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr ||
              std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  }
  ~ProcessUtf8Locale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

TEST(RegexLocaleTest, MatchesBytesWhateverTheProcessLocale) {
  ProcessUtf8Locale utf8;
  if (!utf8.active()) GTEST_SKIP() << "no UTF-8 locale on this machine";
  // uselocale with a null argument only queries the calling thread's locale without changing it.
  const locale_t before = uselocale(static_cast<locale_t>(nullptr));

  // Under a UTF-8 locale TRE would take "." as one character and fold Ä to ä.
  EXPECT_TRUE(RegexFindAll("^.$", "日", Never, kRegexExtended, false).empty());
  EXPECT_EQ(RegexFindAll("^...$", "日", Never, kRegexExtended, false).size(), 1u);
  EXPECT_TRUE(RegexFindAll("ä", "Ä", Never, kExtendedIgnoreCase, false).empty());
  // The bracket expression is a set of the three bytes of "日", so each byte is a separate match.
  EXPECT_EQ(RegexFindAll("[日]", "日", Never, kRegexExtended, false).size(), 3u);

  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Compile("^.", kRegexExtended));
  RegexMatch match;
  // Offset 3 is the first byte of "本"; "." takes one byte, so the match ends at 4.
  ASSERT_TRUE(matcher.Search("日本", 3, &match));
  EXPECT_EQ(match.end, 4u);

  // The calling thread's locale is restored.
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), before);
}

}  // namespace
}  // namespace quorvane
