/*
 * Checks ComputeKeywordColor against a table of texts and lists, and checks that wrongly shaped
 * list entries are passed over. It also checks that order is kept among many ties, and it tests
 * the hex and normalising helpers. Each table row carries its own name, so a failing expectation
 * reports which case broke.
 */
#include "content/keyword_color.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quorvane {
namespace {

// Builds one item in the list shape: a "color" text and a "keyword" array.
ValueTree Item(const std::string& color, std::initializer_list<std::string> keywords) {
  return {{"color", color}, {"keyword", keywords}};
}

// Wraps the items in a single group, as an array of one object whose "list" holds them.
ValueTree Groups(std::initializer_list<ValueTree> items) {
  return ValueTree::array({{{"list", ValueTree(items)}}});
}

TEST(KeywordColorTest, CountsAndBlends) {
  struct Case {
    const char* name;
    std::string text;
    ValueTree list;
    const char* expected;
  };
  // Some worked rows: "three tied" weighs r, g and b by 9, 4 and 1 over 14, so 163.9, 72.9 and
  // 18.2 truncate to a3, 48 and 12. In "no overlap", "aaa" is found once and "aa" twice in "aaaa",
  // so blue wins alone. In the last row, " f" reads 15, "-f" reads -15 and clamps to 0, and "0x"
  // reads 0.
  const Case cases[] = {
      {"empty list", "tokyo", ValueTree::array(), "#808080"},
      {"object instead of array", "tokyo", ValueTree::object(), "#808080"},
      {"nothing occurs", "kyoto", Groups({Item("#f00", {"tokyo"})}), "#808080"},
      {"case folded, short colour", "Tokyo and TOKYO", Groups({Item("#F00", {"tokyo"})}),
       "#ff0000"},
      {"two tied", "red red blue blue",
       Groups({Item("#ff0000", {"red"}), Item("#0000ff", {"blue"})}), "#cc0033"},
      {"three tied, truncated", "r g b",
       Groups({Item("#ff0000", {"r"}), Item("#00ff00", {"g"}), Item("#0000ff", {"b"})}), "#a34812"},
      {"top count only", "a a a a a b b b c c c",
       Groups({Item("#112233", {"b"}), Item("#445566", {"a"}), Item("#778899", {"c"})}), "#445566"},
      {"two keywords of one item", "sun moon", Groups({Item("#123456", {"sun", "moon"})}),
       "#123456"},
      {"sums just below a whole number", "x y z",
       Groups({Item("#0f0f0f", {"x"}), Item("#0f0f0f", {"y"}), Item("#0f0f0f", {"z"})}), "#0e0e0e"},
      {"no overlap", "aaaa", Groups({Item("#000001", {"aaa"}), Item("#0000ff", {"aa"})}),
       "#0000ff"},
      {"empty keyword counts nothing", "abc", Groups({Item("#ff0000", {""})}), "#808080"},
      {"five digits is black", "k", Groups({Item("#12345", {"k"})}), "#000000"},
      {"#abc doubled", "k", Groups({Item("#abc", {"k"})}), "#aabbcc"},
      {"half-width keyword, full-width text", "アイスクリーム",
       Groups({Item("#010203", {"ｱｲｽｸﾘｰﾑ"})}), "#010203"},
      {"full-width keyword, half-width text with sound mark", "ﾊﾞﾗ",
       Groups({Item("#010203", {"バラ"})}), "#010203"},
      {"pair that is no hexadecimal counts 0", "k", Groups({Item("#zz8040", {"k"})}), "#008040"},
      {"hexadecimal as strtol reads it", "k", Groups({Item("# f-f0x", {"k"})}), "#0f0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeKeywordColor(c.text, c.list), c.expected) << c.name;
  }
}

// Only the last item's "k" fits the shape. Numbers, strings, a non-array "list", a missing "list",
// a non-text colour, a non-array keyword and non-text keywords are all passed over, so the result
// is pure green.
TEST(KeywordColorTest, WrongShapesArePassedOver) {
  const ValueTree list = ValueTree::parse(R"([
    1, "x", {"list": 5}, {"nolist": []},
    {"list": [7, {"color": 1, "keyword": ["k"]}, {"color": "#fff", "keyword": "k"},
              {"color": "#00ff00", "keyword": [3, null, "k"]}]}
  ])");
  EXPECT_EQ(ComputeKeywordColor("k", list), "#00ff00");
}

// Many ties: the first found keeps the heaviest weight whatever the count.
TEST(KeywordColorTest, TiesKeepTheirOrderAtAnyCount) {
  ValueTree items = ValueTree::array();
  std::string text;
  // Every word has the same length and the words are space separated, so none is found inside
  // another and all hundred tie at one occurrence each.
  for (int i = 0; i < 100; ++i) {
    const std::string word = "w" + std::to_string(1000 + i);
    items.push_back(Item(i == 0 ? "#ffffff" : "#000000", {word}));
    text += word + " ";
  }
  const ValueTree list = ValueTree::array({{{"list", items}}});
  // Weights 100^2 for white, then 99^2 ... 1 for black: white's share.
  double total = 0;
  // total is the sum of n squared for n from 1 to 100, which is 338350; white's weight of 10000
  // gives 255*10000/338350 = 7.5, which truncates to 7 on each channel.
  for (int n = 1; n <= 100; ++n) total += double(n) * n;
  const std::string channel = FormatHexByte(static_cast<int>(255 * 10000.0 / total));
  EXPECT_EQ(ComputeKeywordColor(text, list), "#" + channel + channel + channel);
}

TEST(KeywordColorTest, Helpers) {
  EXPECT_EQ(FormatHexByte(-3), "00");
  EXPECT_EQ(FormatHexByte(10), "0a");
  EXPECT_EQ(FormatHexByte(300), "ff");
  EXPECT_EQ(ParseHexColor("#3366cc"), (std::array<int, 3>{0x33, 0x66, 0xcc}));
  EXPECT_EQ(ParseHexColor("3366cc"), (std::array<int, 3>{0x33, 0x66, 0xcc}));
  // Only one "#" is stripped, which leaves seven characters and so gives black.
  EXPECT_EQ(ParseHexColor("##3366cc"), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(NormalizeKeyword("ABCｶﾞｷﾞ"), "abcガギ");
}

}  // namespace
}  // namespace quorvane
