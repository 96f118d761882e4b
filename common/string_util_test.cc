/*
 * Pins the edge cases of the escapers, splitters, replace-all and affix tests with literal inputs
 * and expected outputs, each traced through the rules stated in the header.
 */
#include "common/string_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using Pieces = std::vector<std::u16string>;

TEST(EscapeTest, JsonEscapesEveryControlUnit) {
  EXPECT_EQ(EscapeJsonW(u"a\nb\tc\"d/e\\f\x1f"), u"a\\nb\\tc\\\"d\\/e\\\\f\\u001f");
  EXPECT_EQ(EscapeJsonW(u"\b\f\r"), u"\\b\\f\\r");
  EXPECT_EQ(EscapeJsonW(std::u16string(u"\0\x07\x0b\x0e", 4)), u"\\u0000\\u0007\\u000b\\u000e");
  EXPECT_EQ(EscapeJsonW(u"\u2028\u2029"), u"\\u2028\\u2029");
  // DEL, non-ASCII text and lone surrogates pass unchanged.
  const std::u16string kept(u"\x7f\u00e9\u65e5\U0001F600\xD800", 6);
  // Six units: DEL, é, 日, the emoji's surrogate pair and a lone high surrogate.
  EXPECT_EQ(EscapeJsonW(kept), kept);
  EXPECT_EQ(EscapeJsonW(u""), u"");
}

TEST(EscapeTest, TextEscapesOnlyFourUnits) {
  EXPECT_EQ(EscapeText(u"a\tb\nc\rd\\e\"f/"), u"a\\tb\\nc\\rd\\\\e\"f/");
}

TEST(EscapeTest, HtmlEscapesFiveCharacters) {
  EXPECT_EQ(EscapeHtml("\"&'<>"), "&quot;&amp;&#39;&lt;&gt;");
  EXPECT_EQ(EscapeHtml("a\xE6\x97\xA5/="), "a\xE6\x97\xA5/=");
}

TEST(EscapeTest, RegexEscapesFourteenCharacters) {
  // Each of the fourteen characters gets one backslash in front, so the single backslash in the
  // input comes out as two.
  EXPECT_EQ(EscapeRegex("$()*+.?[\\]^{}|"), "\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\}\\|");
  EXPECT_EQ(EscapeRegex("a-b,c"), "a-b,c");
}

TEST(EscapeTest, PathToUrlPath) {
  struct Case {
    std::string path;
    std::string url;
  } const cases[] = {
      {"C:\\A B\\x.txt", "C:/A%20B/x.txt"},
      {"/home/a:b/%", "/home/a%3Ab/%25"},
      {"1:x", "1%3Ax"},
      {"\xE6\x97\xA5", "%E6%97%A5"},
      {"a-._~/Z9", "a-._~/Z9"},
      {"", ""},
  };
  // In "1:x" the colon is escaped because the first byte is no letter, and "%" itself becomes %25.
  for (const Case& c : cases) EXPECT_EQ(PathToUrlPath(c.path), c.url) << c.path;
}

TEST(SplitTest, DelimiterSetRules) {
  struct Case {
    std::u16string text;
    Pieces pieces;
  } const cases[] = {
      {u"a,b;c", {u"a", u"b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u",a", {u"", u"a"}},
      {u"a,", {u"a"}},
      {u"", {u""}},
      {u"abc", {u"abc"}},
      {u",", {u""}},
      {u",;", {u"", u""}},
  };
  // Each text is cut by both "," and ";": "a," loses its trailing empty piece, while ",;" keeps
  // two empty ones, the second ending at ";".
  for (const Case& c : cases) EXPECT_EQ(SplitW(c.text, u",;"), c.pieces);
  // An empty delimiter set never matches, so the text stays one piece.
  EXPECT_EQ(SplitW(u"a,b", u""), Pieces{u"a,b"});
  EXPECT_EQ(Split("x\ny\n", "\n"), (std::vector<std::string>{"x", "y"}));
  // The narrow split cuts at a single byte, even one inside a UTF-8 character.
  EXPECT_EQ(Split("a\xE6\x97\xA5z", "\x97"), (std::vector<std::string>{"a\xE6", "\xA5z"}));
}

TEST(SplitTest, Utf8Characters) {
  EXPECT_EQ(SplitUtf8Chars("a\xE6\x97\xA5\xF0\x9F\x98\x80\xC3\xA9"),
            (Pieces{u"a", u"\u65e5", u"\U0001F600", u"\u00e9"}));
  EXPECT_EQ(SplitUtf8Chars("\U0001F600").at(0).size(), 2u);
  // A stray continuation byte is its own piece; a cut-off character ends the text.
  EXPECT_EQ(SplitUtf8Chars("\x80" "a\xE6\x97"), (Pieces{u"\uFFFD", u"a", u"\uFFFD"}));
  EXPECT_TRUE(SplitUtf8Chars("").empty());
}

TEST(ReplaceAllTest, ScansOnAfterEachReplacement) {
  std::u16string text = u"aaa";
  // Three replacements rather than an endless run, because the search resumes after each match in
  // the original text.
  EXPECT_EQ(ReplaceAllW(text, u"a", u"aa"), 3u);
  EXPECT_EQ(text, u"aaaaaa");

  text = u"aaa";
  // Matches do not overlap: "aa" is taken at 0, the scan resumes at 2, and the last "a" stays.
  EXPECT_EQ(ReplaceAllW(text, u"aa", u"b"), 1u);
  EXPECT_EQ(text, u"ba");

  text = u"x<br>y<br>";
  EXPECT_EQ(ReplaceAllW(text, u"<br>", u""), 2u);
  EXPECT_EQ(text, u"xy");

  text = u"none";
  EXPECT_EQ(ReplaceAllW(text, u"zz", u"y"), 0u);
  EXPECT_EQ(text, u"none");
  EXPECT_EQ(ReplaceAllW(text, u"", u"y"), 0u);
  EXPECT_EQ(text, u"none");

  std::string narrow = "a\r\nb\r\n";
  EXPECT_EQ(ReplaceAll(narrow, "\r\n", "\n"), 2u);
  EXPECT_EQ(narrow, "a\nb\n");
}

TEST(AffixTest, PrefixAndSuffix) {
  EXPECT_TRUE(StartsWithW(u"file:///x", u"file://"));
  EXPECT_FALSE(StartsWithW(u"fil", u"file"));
  EXPECT_TRUE(StartsWithW(u"", u""));
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_FALSE(StartsWith("abc", "b"));
  EXPECT_TRUE(EndsWithW(u"a.backup", u".backup"));
  EXPECT_FALSE(EndsWithW(u"up", u".backup"));
  EXPECT_TRUE(EndsWith("abc", ""));
  EXPECT_TRUE(EndsWith("abc", "bc"));
}

}  // namespace
}  // namespace quorvane
