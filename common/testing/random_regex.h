// Random POSIX extended patterns and texts, for comparing regular-expression
// engines with each other: alternations of sequences of atoms, each maybe
// quantified, groups nested up to three deep. A test gives the atoms, the
// quantifiers and the pieces of text; the rest of the grammar is optional.
#ifndef VELMORA_COMMON_TESTING_RANDOM_REGEX_H_
#define VELMORA_COMMON_TESTING_RANDOM_REGEX_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/regex_matcher.h"

namespace quorvane::testing {

struct RandomRegexGrammar {
  std::vector<std::string> atoms;
  std::vector<std::string> quantifiers;
  std::vector<std::string> text_pieces;
  int text_length_bound = 16;  // a text has fewer pieces than this
  // Each "one in N" is off at 0.
  int nul_one_in = 0;             // a NUL in place of a text piece
  int anchor_one_in = 0;          // "^" before, and "$" after, a pattern
  int bracket_one_in = 0;         // a bracket expression in place of an atom
  int back_reference_one_in = 0;  // "\1", outside every group only
  // The ranges bracket expressions draw from; empty: a list of ranges of
  // every kind (letters of both cases, punctuation, high bytes).
  std::vector<std::string> bracket_ranges;
  // A bracket expression never begins with "]-", a range from "]" over
  // letters and other bytes alike.
  bool no_leading_close_range = false;
};

class RandomRegexMaker {
 public:
  RandomRegexMaker(RandomRegexGrammar grammar, std::uint32_t seed)
      : grammar_(std::move(grammar)), random_(seed) {}

  std::string Pattern() {
    std::string pattern = Alternation(0);
    if (OneIn(grammar_.anchor_one_in)) pattern = "^" + pattern;
    if (OneIn(grammar_.anchor_one_in)) pattern += "$";
    return pattern;
  }

  std::string Text() {
    std::string text;
    const int length = Pick(grammar_.text_length_bound);
    for (int i = 0; i < length; ++i) {
      if (OneIn(grammar_.nul_one_in)) {
        text += '\0';
      } else {
        text += Any(grammar_.text_pieces);
      }
    }
    return text;
  }

 private:
  int Pick(std::size_t n) { return static_cast<int>(random_() % n); }
  bool OneIn(int n) { return n > 0 && Pick(n) == 0; }
  const std::string& Any(const std::vector<std::string>& items) {
    return items[Pick(items.size())];
  }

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
    if (Pick(3) != 0) return "";
    return Any(grammar_.quantifiers);
  }

  std::string Atom(int depth) {
    if (depth < 3 && Pick(5) == 0) return "(" + Alternation(depth + 1) + ")";
    if (depth == 0 && OneIn(grammar_.back_reference_one_in)) return "\\1";
    if (OneIn(grammar_.bracket_one_in)) return Bracket();
    return Any(grammar_.atoms);
  }

  std::string Bracket() {
    static const std::vector<std::string> kBytes = {
        "a",    "b", "z", "A", "Z", "0", "9", " ", "\n",   "\xC4", "\xE4", "\xB5",
        "\xFF", ".", "*", "$", "|", "(", "^", "`", "\x85", "\xA0", "_",    "["};
    static const std::vector<std::string> kRanges = {
        "a-c",       "A-C",       "a-z", "A-Z", "0-9", "Y-b", "\x01-\x1f",
        "\x80-\xff", "\xC0-\xDF", " -/", "[-a", "a-a", "]-a"};
    static const std::vector<std::string> kClasses = {"alpha",  "upper", "lower", "digit",
                                                      "xdigit", "alnum", "space", "blank",
                                                      "punct",  "print", "graph", "cntrl"};
    std::string out = "[";
    if (Pick(3) == 0) out += "^";
    const bool close = Pick(8) == 0;
    if (close) out += "]";
    if (Pick(8) == 0 && !(close && grammar_.no_leading_close_range)) out += "-";
    const int items = 1 + Pick(3);
    for (int i = 0; i < items; ++i) {
      switch (Pick(3)) {
        case 0:
          out += Any(kBytes);
          break;
        case 1:
          out += Any(grammar_.bracket_ranges.empty() ? kRanges : grammar_.bracket_ranges);
          break;
        default:
          out += "[:" + Any(kClasses) + ":]";
          break;
      }
    }
    if (Pick(8) == 0) out += "-";
    return out + "]";
  }

  RandomRegexGrammar grammar_;
  std::mt19937 random_;
};

using RandomTexts = std::vector<std::string>;

// Hands visit(pattern, ignore_case, tre, texts) each of `patterns` random
// patterns with `texts_per_pattern` random texts of its own, once for each
// way of case, where TRE (whose patterns the REGEXP rows take) compiles it;
// `tre` is that compiled pattern. Stops at the first fatal failure.
template <class Visit>
void ForEachRandomCase(RandomRegexMaker& maker, int patterns, int texts_per_pattern, Visit visit) {
  for (int p = 0; p < patterns; ++p) {
    const std::string pattern = maker.Pattern();
    RandomTexts texts;
    for (int t = 0; t < texts_per_pattern; ++t) texts.push_back(maker.Text());
    for (bool ignore_case : {false, true}) {
      RegexMatcher tre;
      if (!tre.Compile(pattern, kRegexExtended | (ignore_case ? kRegexIgnoreCase : 0))) continue;
      visit(pattern, ignore_case, tre, texts);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace quorvane::testing

#endif  // VELMORA_COMMON_TESTING_RANDOM_REGEX_H_
