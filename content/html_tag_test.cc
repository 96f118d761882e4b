/*
 * Tests the tag reader, the one-pass tag-end table, the name classes, ClassifyTagAt and
 * FindClosingTag. Hand-written cases come first, then exhaustive and random lists checked against
 * ReadHtmlTagAt, then inputs of a megabyte. Lists come from SplitIntoChars unless a case needs
 * multi-unit elements, which show that only single-unit elements act as markup.
 */
#include "content/html_tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }

// Holds one ReadHtmlTagAt call: the text, the start position, and the expected end and name.
struct TagCase {
  std::u16string text;
  std::int64_t position;
  std::int64_t end;  // -1: no tag
  std::u16string name;
};

TEST(ReadHtmlTagAtTest, FindsTagEndsAndNames) {
  const TagCase cases[] = {
      {u"</span>", 0, 6, u"span"},
      {u"<SPAN class='x'>", 0, 15, u"SPAN"},
      {u"<br/>", 0, 4, u"br/"},
      {u"<!-- note -->", 0, 12, u"!--"},
      {u"< b>", 0, 3, u""},
      {u"<>", 0, 1, u""},
      // The name pattern backs off the optional "/" and takes it as the name.
      {u"</ >", 0, 3, u"/"},
      {u"</>", 0, 2, u"/"},
      {u"<a title='x>y'>", 0, 14, u"a"},
      {u"<a title='it\\'s'>", 0, 16, u"a"},
      {u"<a title=\"it\\\"s\">", 0, 16, u"a"},
      {u"<a title=\"it's\">x", 0, 15, u"a"},
      {u"<b <i>", 0, -1, u""},
      {u"<b <i>", 3, 5, u"i"},
      {u"x<", 1, -1, u""},
      {u"<a title='x>", 0, -1, u""},
      {u"<a title='x\\", 0, -1, u""},
      {u"abc", 0, -1, u""},
      {u"<b>", 3, -1, u""},
      {u"<b>", -1, -1, u""},
      // Script white space ends the name, the ideographic space included.
      {u"<p\u3000class='x'>", 0, 12, u"p"},
      {u"<p\u00a0x>", 0, 4, u"p"},
      // The first readable name anywhere in the tag text counts.
      {u"< x='<em>'>", 0, 10, u"em"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text) + " @" + std::to_string(c.position));
    // A sentinel name shows that a failed read leaves name alone.
    std::u16string name = u"unchanged";
    const std::int64_t end = ReadHtmlTagAt(SplitIntoChars(c.text), c.position, name);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(Narrow(name), end < 0 ? "unchanged" : Narrow(c.name));
  }
}

TEST(ReadHtmlTagAtTest, OnlySingleUnitElementsAreMarkup) {
  // An element of two units is plain text even when it starts with "<".
  CharList list = {u"<", u"b", u">x", u">"};
  std::u16string name;
  // The element ">x" is not a ">", so the scan runs on to 3. The name, read from the joined text
  // "<b>x>", still stops at the first ">" unit.
  EXPECT_EQ(ReadHtmlTagAt(list, 0, name), 3);
  EXPECT_EQ(Narrow(name), "b");  // the name stops at the unit ">"
  CharList no_tag = {u"<b", u"x", u">"};
  // A first element of "<b" is not a "<", so no tag starts at 0.
  EXPECT_EQ(ReadHtmlTagAt(no_tag, 0, name), -1);
}

TEST(ReadHtmlTagAtTest, SurrogatePairsStayInNames) {
  CharList list = SplitIntoChars(u"<a\U0001F600b>");
  // The emoji's surrogate pair stays one element, so six units make five elements.
  ASSERT_EQ(list.size(), 5u);
  std::u16string name;
  EXPECT_EQ(ReadHtmlTagAt(list, 0, name), 4);
  EXPECT_EQ(name, u"a\U0001F600b");
}

// Every list of up to six elements drawn from the markup characters, a
// letter and a two-unit element: the one-pass table and the scan agree.
TEST(FindTagEndsTest, AgreesWithReadHtmlTagAt) {
  // Seven symbols, the last a two-unit element that is plain text; lengths 0 to 6 give 137,257
  // lists in all.
  const std::u16string alphabet[] = {u"<", u">", u"'", u"\"", u"\\", u"x", u"\\'"};
  constexpr std::size_t kSymbols = std::size(alphabet);
  for (std::size_t length = 0; length <= 6; ++length) {
    std::vector<std::size_t> digits(length, 0);
    for (;;) {
      CharList list;
      for (std::size_t d : digits) list.push_back(alphabet[d]);
      const std::vector<std::int64_t> ends = FindTagEnds(list);
      // The sentinel entry is dropped, so the table has one entry per element.
      ASSERT_EQ(ends.size(), list.size());
      for (std::size_t i = 0; i < list.size(); ++i) {
        std::u16string name;
        if (ends[i] == ReadHtmlTagAt(list, static_cast<std::int64_t>(i), name)) continue;
        std::u16string text;
        for (const std::u16string& element : list) text += element + u"|";
        FAIL() << Narrow(text) << " @" << i;
      }
      std::size_t k = 0;
      while (k < length && ++digits[k] == kSymbols) digits[k++] = 0;
      if (k == length) break;
    }
  }
}

TEST(TagClassTest, InlineAndSkippedNames) {
  EXPECT_TRUE(IsInlineTag(u"SPAN"));
  EXPECT_TRUE(IsInlineTag(u"Span"));
  EXPECT_TRUE(IsInlineTag(u"basefont"));
  EXPECT_FALSE(IsInlineTag(u" span"));
  EXPECT_FALSE(IsInlineTag(u"\uFF33\uFF30\uFF21\uFF2E"));  // full-width SPAN
  EXPECT_FALSE(IsInlineTag(u"div"));
  EXPECT_FALSE(IsInlineTag(u""));
  const std::vector<std::u16string> expected = {u"span",   u"font",     u"b",   u"i",     u"u",
                                                u"s",      u"strike",   u"big", u"small", u"em",
                                                u"strong", u"basefont", u"tt"};
  // The names come back in table order.
  EXPECT_EQ(GetInlineTagNames(), expected);

  for (const char16_t* name : {u"", u"map", u"OBJECT", u"applet", u"frameset", u"frame", u"noframe",
                               u"iframe", u"form", u"textarea", u"select", u"option", u"optgroup",
                               u"button", u"fieldset", u"Script", u"noscript", u"a", u"A"}) {
    EXPECT_TRUE(IsSkippedContentTag(name)) << Narrow(name);
  }
  EXPECT_FALSE(IsSkippedContentTag(u"span"));
  // Names are compared whole, so "/a" and "scripts" match neither "a" nor "script".
  EXPECT_FALSE(IsSkippedContentTag(u"/a"));
  EXPECT_FALSE(IsSkippedContentTag(u"scripts"));
}

TEST(TagClassTest, ClassifyTagAt) {
  const struct {
    std::u16string text;
    std::int64_t position;
    TagAtPosition kind;
    std::int64_t end;
  } cases[] = {
      {u"<b>x", 0, TagAtPosition::kInline, 2},
      {u"x</SPAN >", 1, TagAtPosition::kInline, 8},
      {u"<p class='a'>", 0, TagAtPosition::kOther, 12},
      {u"<>", 0, TagAtPosition::kOther, 1},
      {u"<b", 0, TagAtPosition::kNone, -1},
      {u"<b <i>", 0, TagAtPosition::kNone, -1},
      {u"x<b>", 0, TagAtPosition::kNone, -1},
      {u"<b>", 3, TagAtPosition::kNone, -1},
      {u"<b>", -1, TagAtPosition::kNone, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text) + " @" + std::to_string(c.position));
    std::int64_t end = -1;
    // The list converts implicitly into a view without a table, so each tag is read by scanning.
    EXPECT_EQ(ClassifyTagAt(SplitIntoChars(c.text), c.position, &end), c.kind);
    EXPECT_EQ(end, c.end);
    std::int64_t inline_end = -1;
    EXPECT_EQ(InlineTagAt(SplitIntoChars(c.text), c.position, &inline_end),
              c.kind == TagAtPosition::kInline);
    // InlineTagAt leaves its output at -1 unless the tag is inline.
    EXPECT_EQ(inline_end, c.kind == TagAtPosition::kInline ? c.end : -1);
  }
}

struct ClosingCase {
  std::u16string text;
  std::int64_t start;
  std::u16string name;
  std::int64_t expected;
};

TEST(FindClosingTagTest, FirstClosingTagOfTheName) {
  // Covers a closing tag inside a quoted attribute, which is skipped so the answer is the final
  // ">" at 26. Also covers white space around "/" and before ">", the lack of nesting (the inner
  // "</a>" ending at 10 wins), and the empty name matching "</>" and "</ >".
  const ClosingCase cases[] = {
      {u"x <b title='</a>'>y</b></a>", 0, u"a", 26},
      {u"<script>var a = 1;</SCRIPT >", 7, u"script", 27},
      {u"<script>x</scripts>", 7, u"script", -1},
      {u"<script>x</ script>", 7, u"script", 18},
      {u"<script>x< / script\u3000>", 7, u"script", 20},
      {u"<a>1</a><a>2</a>", 2, u"a", 7},
      {u"<a><a>1</a></a>", 2, u"a", 10},
      {u"<a>no end", 2, u"a", -1},
      {u"<>x</>", 1, u"", 5},
      {u"<>x</ >", 1, u"", 6},
      {u"<>x</b>", 1, u"", -1},
      {u"<a title=\"</a>\">x</a>", 0, u"a", 20},
      {u"<textarea>it's </textarea>", 9, u"textarea", 25},
      {u"</a>", -1, u"a", -1},
  };
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(FindClosingTag(SplitIntoChars(c.text), c.start, c.name), c.expected);
  }
}

TEST(FindClosingTagTest, NameIsTextNotPattern) {
  // The name is compared unit by unit, so "." and "(" are plain characters.
  EXPECT_EQ(FindClosingTag(SplitIntoChars(u"</a.>"), 0, u"a."), 4);
  EXPECT_EQ(FindClosingTag(SplitIntoChars(u"</ab>"), 0, u"a."), -1);
  EXPECT_EQ(FindClosingTag(SplitIntoChars(u"</a(>"), 0, u"a("), 4);
}

// Entries of a megabyte must neither exhaust the stack nor take quadratic time.
TEST(HtmlTagLargeInputTest, MegabyteOfMarkup) {
  std::u16string text;
  while (text.size() < (1u << 20)) {
    text += u"<span class='c' title=\"a>b\">text</span><br/>";
  }
  text += u"<script>var s = '</a>';</script>";
  const CharList list = SplitIntoChars(text);
  std::u16string name;
  std::int64_t tags = 0;
  // Jumping to each tag's end keeps the loop linear. Each 44-unit repeat holds three tags, and
  // about 23,800 repeats are needed to pass 2^20 units.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(list.size()); ++i) {
    name.clear();
    const std::int64_t end = ReadHtmlTagAt(list, i, name);
    if (end >= 0) {
      ++tags;
      i = end;
    }
  }
  EXPECT_GT(tags, 60000);
  // The "</a>" inside the script's string is no script closing tag, so the answer is the last
  // element, the ">" of "</script>".
  EXPECT_EQ(FindClosingTag(list, 0, u"script"), static_cast<std::int64_t>(list.size()) - 1);
  EXPECT_EQ(FindClosingTag(list, 0, u"textarea"), -1);
}

TEST(HtmlTagLargeInputTest, MalformedMegabytes) {
  const std::size_t size = 1u << 20;
  const CharList lone_brackets(size, u"<");
  std::u16string name;
  // The second "<" stops the scan at once.
  EXPECT_EQ(ReadHtmlTagAt(lone_brackets, 0, name), -1);
  EXPECT_EQ(FindClosingTag(lone_brackets, 0, u"a"), -1);

  // An unclosed quote runs to the end: one long scan, no tag.
  CharList open_quote = SplitIntoChars(u"<a title='");
  open_quote.resize(size, u"x");
  // The open quote runs to the end of the list, so no ">" ends the tag.
  EXPECT_EQ(ReadHtmlTagAt(open_quote, 0, name), -1);
  EXPECT_EQ(FindClosingTag(open_quote, 0, u"a"), -1);

  // Each "<" opens a quote that an escaped quote never closes.
  CharList escaped_quotes;
  while (escaped_quotes.size() < size) {
    // Outside quotes a backslash has no effect, so the first quote opens a run. Each later quote
    // follows a backslash and never closes it, so every entry is -1.
    for (const char16_t* element : {u"<", u"\\", u"'"}) escaped_quotes.push_back(element);
  }
  const std::vector<std::int64_t> ends = FindTagEnds(escaped_quotes);
  EXPECT_EQ(std::count(ends.begin(), ends.end(), -1), static_cast<std::ptrdiff_t>(ends.size()));

  // One tag a megabyte long.
  CharList long_tag(size, u"y");
  long_tag.front() = u"<";
  long_tag.back() = u">";
  EXPECT_EQ(ReadHtmlTagAt(long_tag, 0, name), static_cast<std::int64_t>(size) - 1);
  // Every "y" is a name unit, so the name spans all elements but the two brackets.
  EXPECT_EQ(name.size(), size - 2);
}

// The table-backed view answers as the tag reader does at every position,
// and the short name reading agrees with reading the whole tag's text.
TEST(HtmlTextTest, TableAndNameReadingAgreeWithTheTagReader) {
  const std::u16string pieces[] = {u"<", u">", u"'", u"\"", u"\\", u"/", u" ", u"b",
                                   u"span", u"a", u"x", u"=", u"\U0001F600"};
  // A fixed seed makes any failure repeat.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    CharList list;
    const int length = std::uniform_int_distribution(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      const std::u16string& piece = pieces[std::uniform_int_distribution<std::size_t>(
          0, std::size(pieces) - 1)(random)];
      // Multi-unit pieces other than surrogate pairs are split into single units so that "span"
      // can form a name; the emoji stays one element.
      if (piece.size() > 1 && piece[0] < 0xD800) {
        for (char16_t unit : piece) list.emplace_back(1, unit);
      } else {
        list.push_back(piece);
      }
    }
    const TaggedText tagged(list);
    for (std::int64_t p = 0; p < static_cast<std::int64_t>(list.size()); ++p) {
      // Both outputs start at -7, so if one is written and the other left untouched, the
      // comparison fails.
      std::int64_t plain_end = -7;
      std::int64_t table_end = -7;
      EXPECT_EQ(ClassifyTagAt(list, p, &plain_end), ClassifyTagAt(tagged.view(), p, &table_end));
      EXPECT_EQ(plain_end, table_end);
      std::u16string name;
      const std::int64_t end = ReadHtmlTagAt(list, p, name);
      if (end < 0) continue;
      // Wherever a tag exists, the name that TagNameBetween reads from the first units matches the
      // one read from the tag's full text.
      EXPECT_EQ(TagNameBetween(list, p, end), name);
    }
  }
}

}  // namespace
}  // namespace quorvane
