#include "analysis/hashtag_scanner.h"

#include <gtest/gtest.h>

// The standard library's regular expressions, the oracle here, trip GCC's
// uninitialised-use analysis in the sanitizer builds (inside the library).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using Spans = std::vector<HashtagSpan>;

struct StoredCase {
  std::string text;
  Spans tags;
};

TEST(StoredTextHashtagsTest, Table) {
  const std::string full_width_space = "\xE3\x80\x80";
  const StoredCase cases[] = {
      {"#tag", {{0, 4}}},
      {"a #tag b", {{2, 4}}},
      {"#a\n#b\r\n#c", {{0, 2}, {3, 2}, {7, 2}}},
      // A lone CR is no end; nor is a "#" right after the tag.
      {"#a\rb", {}},
      {"#a#b", {{2, 2}}},
      {"#a#b#", {}},
      {"##a", {{1, 2}}},
      {"#", {}},
      {"# a", {}},
      {"a#b c", {{1, 2}}},
      // A full-width space is part of the tag: it runs to the ASCII blank.
      {"#東京" + full_width_space + "大学 x", {{0, 16}}},
      {"#東京" + full_width_space + "大学", {{0, 16}}},
      // A tab is no end: it belongs to the tag.
      {"#x\t", {{0, 3}}},
      {"#x\ty z", {{0, 4}}},
      {"", {}},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(FindStoredTextHashtags(c.text), c.tags) << c.text;
}

struct NormalizedCase {
  std::u16string text;
  Spans tags;
};

TEST(NormalizedTextHashtagsTest, TableWithScriptSpaces) {
  const NormalizedCase cases[] = {
      {u"#tag", {{0, 4}}},
      {u"#a#b", {{0, 2}, {2, 2}}},
      {u"#a\rb", {{0, 2}}},
      {u"##", {}},
      // Script white space ends a tag, the ideographic space and the others
      // that the C library does not count too.
      {u"#東京\u3000大学", {{0, 3}}},
      {u"#a\u00A0b", {{0, 2}}},
      {u"#a\u2028b", {{0, 2}}},
      {u"#a\uFEFFb", {{0, 2}}},
      {u"#a\u200Bb", {{0, 4}}},  // a zero-width space is no white space
      {u"x #y\tz", {{2, 2}}},
  };
  for (const NormalizedCase& c : cases) EXPECT_EQ(FindNormalizedTextHashtags(c.text), c.tags);
}

// Short random texts of the characters that matter, against the standard
// library's script grammar: fine on short texts, whose \s follows the C
// locale, so other spaces are in the tables above.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& alphabet) {
  std::string text;
  const int length = static_cast<int>(random() % 12);
  for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

TEST(StoredTextHashtagsTest, AgreesWithTheScriptPattern) {
  const std::regex pattern("(#[^# \\r\\n]+)(?= |\\r?\\n|$)", std::regex::ECMAScript);
  const std::vector<std::string> alphabet = {"a", "b", "\xE3\x81\x82", "#", "#", " ", "\r", "\n"};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, alphabet);
    Spans expected;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
      expected.push_back(
          {static_cast<std::size_t>(it->position(1)), static_cast<std::size_t>(it->length(1))});
    }
    ASSERT_EQ(FindStoredTextHashtags(text), expected) << text;
  }
}

TEST(NormalizedTextHashtagsTest, AgreesWithTheScriptPattern) {
  const std::wregex pattern(L"(#[^#\\s\\n]+)", std::regex::ECMAScript);
  const std::vector<std::string> alphabet = {"a", "b",  "\xE3\x81\x82", "#", "#",
                                             " ", "\t", "\r",           "\n"};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    const std::string bytes = RandomText(random, alphabet);
    std::u16string text;
    std::wstring wide;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char16_t unit = static_cast<unsigned char>(bytes[i]);
      if (unit == 0xE3) {  // the one non-ASCII letter, U+3042
        unit = u'\u3042';
        i += 2;
      }
      text += unit;
      wide += static_cast<wchar_t>(unit);
    }
    Spans expected;
    for (auto it = std::wsregex_iterator(wide.begin(), wide.end(), pattern);
         it != std::wsregex_iterator(); ++it) {
      expected.push_back(
          {static_cast<std::size_t>(it->position(1)), static_cast<std::size_t>(it->length(1))});
    }
    ASSERT_EQ(FindNormalizedTextHashtags(text), expected);
  }
}

TEST(StoredTextHashtagsTest, LongTextsStayIterative) {
  std::string text(4 << 20, 'x');
  text[0] = '#';
  EXPECT_EQ(FindStoredTextHashtags(text), (Spans{{0, text.size()}}));
  std::u16string wide(4 << 20, u'x');
  wide[0] = u'#';
  EXPECT_EQ(FindNormalizedTextHashtags(wide), (Spans{{0, wide.size()}}));
}

struct TakeCase {
  std::string text;
  std::int64_t longest;
  std::string spared;
  std::vector<PlacedWord> tags;
  std::string masked;
};

TEST(TakeStoredTextHashtagsTest, MasksTheKeptTagsOnly) {
  const TakeCase cases[] = {
      {"a #bc #defg", 3, "", {{u"#bc", 2}}, "a --- #defg"},
      {"#日本 x", 3, "", {{u"#日本", 0}}, "------- x"},
      // Lengths count UTF-16 units with the "#": three here, not seven bytes.
      {"#日本 x", 2, "", {}, "#日本 x"},
      {"#ab #cd", 20, "#ab", {{u"#cd", 4}}, "#ab ---"},
      {"#ab", -1, "", {}, "#ab"},
  };
  for (const TakeCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(TakeStoredTextHashtags(text, c.longest, c.spared), c.tags) << c.text;
    EXPECT_EQ(text, c.masked);
  }
}

}  // namespace
}  // namespace quorvane
