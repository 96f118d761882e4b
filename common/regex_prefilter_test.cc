#include "common/regex_prefilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/regex_matcher.h"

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
      {"x(ab)+y", false, {{"ab"}, {"x"}, {"y"}}},
      {"^a.c$", false, {{"a"}, {"c"}}},
      // Case folded; bytes of other characters are not taken.
      {"ABC", true, {{"abc"}}},
      {"visual studio|the report を書", true, {{"the report ", "visual studio"}}},
      {"日記", true, {}},
      // Nothing every match needs.
      {"a|", false, {}},
      {"x*", false, {}},
      {"(ab)?", false, {}},
      {"a{0}b", false, {{"b"}}},
      {"a|b.*", false, {{"a", "b"}}},
      {"a|.", false, {}},
      // Unsure readings take nothing.
      {"(?i)abc", false, {}},
      {"\\tabc", false, {}},
      {"[a\\]b]c", false, {}},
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

// Random patterns from the syntax the prefilter reads (and some it does not),
// over random texts of the same bytes.
class PatternMaker {
 public:
  explicit PatternMaker(std::uint32_t seed) : random_(seed) {}

  std::string Pattern() { return Alternation(0); }

  std::string Text() {
    static const char* const kPieces[] = {"a",  "b",  "A",    "B",    "c",        "公",
                                          "園", "日", "記",   " ",    "\xE5\x85", ".",
                                          "\n", "x",  "\xC4", "\xE4", "Ä",        "ä"};
    std::string text;
    const int length = Pick(14);
    for (int i = 0; i < length; ++i) text += kPieces[Pick(std::size(kPieces))];
    return text;
  }

 private:
  int Pick(std::size_t n) { return static_cast<int>(random_() % n); }

  std::string Alternation(int depth) {
    std::string out = Sequence(depth);
    while (Pick(4) == 0) out += "|" + Sequence(depth);
    return out;
  }

  std::string Sequence(int depth) {
    std::string out;
    const int length = Pick(5);
    for (int i = 0; i < length; ++i) out += Atom(depth) + Quantifier();
    return out;
  }

  std::string Quantifier() {
    static const char* const kQuantifiers[] = {"*",   "+",    "?",  "{2}", "{0,1}", "{1,2}",
                                               "{0}", "{1,}", "*?", "+?",  "??"};
    if (Pick(3) != 0) return "";
    return kQuantifiers[Pick(std::size(kQuantifiers))];
  }

  std::string Atom(int depth) {
    static const char* const kAtoms[] = {
        "a",   "b",   "A",           "B",    "c",   "公",    "園",   "日記",        " ",
        "ab",  "aB",  ".",           "^",    "$",   "[ab]",  "[^a]", "[[:alpha:]]", "[]a]",
        "\\.", "\\w", "\\b",         "\\<",  "\\t", "(?:a)", "(?i)", "\\(",         "[A-Z]",
        "\\s", "\\d", "[[:upper:]]", "\xE5", "x",   "\xC4",  "Ä",    "ä",
    };
    if (depth < 3 && Pick(5) == 0) return "(" + Alternation(depth + 1) + ")";
    // A back reference only outside every group: TRE's matcher crashes on
    // some references inside the group they name.
    if (depth == 0 && Pick(20) == 0) return "\\1";
    return kAtoms[Pick(std::size(kAtoms))];
  }

  std::mt19937 random_;
};

TEST(RegexPrefilterTest, NeverRejectsWhatTheEngineMatches) {
  constexpr int kPatterns = 4000;
  constexpr int kTextsPerPattern = 30;
  PatternMaker maker(20261213);
  int rejected = 0;
  int matched = 0;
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
      for (const std::string& text : texts) {
        const bool engine = matcher.Matches(text.c_str());
        const bool may = prefilter.MayMatch(text);
        matched += engine ? 1 : 0;
        rejected += may ? 0 : 1;
        ASSERT_TRUE(may || !engine) << "pattern \"" << pattern << "\" text \"" << text << "\""
                                    << (ignore_case ? " ignoring case" : "");
      }
    }
  }
  // The cases exercise both ways.
  EXPECT_GT(rejected, kPatterns);
  EXPECT_GT(matched, kPatterns);
}

}  // namespace
}  // namespace quorvane
