// The one-pass replacement of many literal texts.
#include "import/literal_replacer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

struct Case {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string text;
  std::string expected;
};

TEST(LiteralReplacerTest, ReplacesTheLeftmostMatchPreferringEarlierPatterns) {
  const Case cases[] = {
      {{{"a.jpg", "<A>"}, {"data.jpg", "<D>"}}, "a.jpg data.jpg", "<A> <D>"},
      // What was put in is not looked into again.
      {{{"data.jpg", "[a.jpg]"}, {"a.jpg", "<A>"}}, "data.jpg", "[a.jpg]"},
      // Of two patterns starting at one place the earlier one is taken.
      {{{"ab", "1"}, {"abc", "2"}}, "abcab", "1c1"},
      {{{"abc", "2"}, {"ab", "1"}}, "abcab", "21"},
      // A later start never wins over an earlier one, however long.
      {{{"bcd", "X"}, {"abcdefg", "Y"}}, "abcdefg", "Y"},
      {{{"b", "X"}, {"abcdefg", "Y"}}, "abcdefx", "aXcdefx"},
      // Replacement texts are taken as they are.
      {{{"x", "$&$1$$"}}, "axb", "a$&$1$$b"},
      {{{"", "E"}, {"aa", "B"}, {"aa", "C"}}, "aaaaa", "BBa"},
      {{{"[a.jpg]", ""}}, "[a.jpg][a.jpg]x[a.jpg", "x[a.jpg"},
      {{}, "unchanged", "unchanged"},
      {{{"\xE6\x97\xA5", "day"}}, "\xE6\x97\xA5\xE6\x97\xA5", "dayday"},
  };
  for (const Case& c : cases) {
    LiteralReplacer replacer;
    for (const auto& [pattern, replacement] : c.pairs) replacer.Add(pattern, replacement);
    replacer.Build();
    EXPECT_EQ(replacer.Replace(c.text), c.expected) << c.text;
    EXPECT_EQ(replacer.ContainsAny(c.text), c.expected != c.text) << c.text;
  }
}

TEST(LiteralReplacerTest, AScanBeforeBuildIsRefused) {
  LiteralReplacer replacer;
  replacer.Add("a", "b");
  EXPECT_THROW(replacer.Replace("a"), std::logic_error);
  EXPECT_THROW(replacer.ContainsAny("a"), std::logic_error);
}

TEST(LiteralReplacerTest, ManyPatternsOverALongText) {
  LiteralReplacer replacer;
  std::string text;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    replacer.Add("[img" + std::to_string(i) + ".jpg]", "<" + std::to_string(i) + ">");
  }
  for (int i = 0; i < 20000; ++i) {
    const int n = (i * 7919) % 3000;
    text += "x [img" + std::to_string(n) + ".jpg] [img" + std::to_string(n) + ".jp ";
    expected += "x <" + std::to_string(n) + "> [img" + std::to_string(n) + ".jp ";
  }
  replacer.Build();
  EXPECT_EQ(replacer.Replace(text), expected);
}

}  // namespace
}  // namespace quorvane
