/*
 * Tests the HTML and JSON readers of entry_html.h by feeding literal markup and JSON and comparing
 * whole results. EmbeddedFiles fixes the tag and attribute names callers use and a cancel check
 * that never fires. Table tests cover quoting, case, separators, malformed tags and comments.
 * Other tests cover empty names, the cancel callback, megabyte inputs, raw attribute values, the
 * attachment list and the nesting limit.
 */
#include "common/entry_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/value_tree.h"

namespace quorvane {
namespace {

// A cancel callback that never asks to stop, so each scan runs to the end of the text.
bool Never() { return false; }

// The pairs come back as (data-filename, data-embed-file-guid), in that order.
std::vector<AttributePair> EmbeddedFiles(const std::string& html) {
  return ExtractTagAttributePairs(html, "div", "data-filename", "data-embed-file-guid", Never);
}

struct HtmlCase {
  const char* name;
  std::string html;
  std::vector<AttributePair> expected;
};

TEST(EntryHtmlTest, EmbeddedFileMarkers) {
  // Values keep their case, lose their quotes and keep entities as written. A tag that fails any
  // check contributes nothing, while later tags are still read.
  const HtmlCase cases[] = {
      {"plain", R"(<p>x</p><div data-filename="a.png" data-embed-file-guid="g1"></div>)",
       {{"a.png", "g1"}}},
      {"upper-case names, values keep their case",
       R"(<DIV DATA-FILENAME='A.txt' data-embed-file-guid=X1>)", {{"A.txt", "X1"}}},
      {"order of attributes", R"(<div data-embed-file-guid="g" class=x data-filename="f">)",
       {{"f", "g"}}},
      {"several, in document order",
       R"(<div data-filename="1" data-embed-file-guid="a"><div data-filename="2" data-embed-file-guid="b">)",
       {{"1", "a"}, {"2", "b"}}},
      {"empty filename", R"(<div data-filename="" data-embed-file-guid="g">)", {}},
      {"missing guid", R"(<div data-filename="f">)", {}},
      {"longer tag name", R"(<divx data-filename="f" data-embed-file-guid="g">)", {}},
      {"closing tag", R"(</div data-filename="f" data-embed-file-guid="g">)", {}},
      {"comment start is skipped, its content is not",
       R"(<!-- <div data-filename="f" data-embed-file-guid="g"> -->)", {{"f", "g"}}},
      {"declaration", R"(<!div data-filename="f" data-embed-file-guid="g">)", {}},
      {"processing instruction", R"(<?div data-filename="f" data-embed-file-guid="g">)", {}},
      {"unquoted value ends at a slash", R"(<div data-filename=a/b.txt data-embed-file-guid=g>)",
       {{"a", "g"}}},
      {"self-closing", R"(<div data-filename="f" data-embed-file-guid="g"/>)", {{"f", "g"}}},
      {"quoted > cuts the tag",
       R"(<div data-filename="a>b" data-embed-file-guid="g"><div data-filename="c" data-embed-file-guid="h">)",
       {{"c", "h"}}},
      {"first of two wins",
       R"(<div data-filename="one" data-filename="two" data-embed-file-guid="g">)",
       {{"one", "g"}}},
      {"entities stay as written", R"(<div data-filename="a&amp;b" data-embed-file-guid='g'>)",
       {{"a&amp;b", "g"}}},
      {"whitespace around =", "<div\tdata-filename =\n\"f\"\fdata-embed-file-guid=\r'g'>",
       {{"f", "g"}}},
      {"vertical tab is no separator", "<div\vdata-filename=\"f\" data-embed-file-guid=\"g\">",
       {}},
      {"unterminated quote runs to the end of the tag",
       R"(<div data-embed-file-guid="g" data-filename="f>)", {{"f", "g"}}},
      {"Japanese file name", R"(<div data-filename="日記の写真.jpg" data-embed-file-guid="g">)",
       {{"日記の写真.jpg", "g"}}},
      {"unclosed tag", R"(<div data-filename="f" data-embed-file-guid="g")", {}},
      {"tag name at the end", "<div", {}},
      {"lone <", "a < b <", {}},
      {"empty", "", {}},
  };
  for (const HtmlCase& c : cases) {
    EXPECT_EQ(EmbeddedFiles(c.html), c.expected) << c.name;
  }
}

// An empty tag or attribute name gives an empty result at once. Names given in any ASCII case
// still match lower-case markup.
TEST(EntryHtmlTest, EmptyNamesGiveNothing) {
  const std::string html = R"(<div data-filename="f" data-embed-file-guid="g">)";
  EXPECT_TRUE(ExtractTagAttributePairs(html, "", "data-filename", "data-embed-file-guid", Never)
                  .empty());
  EXPECT_TRUE(ExtractTagAttributePairs(html, "div", "", "data-embed-file-guid", Never).empty());
  EXPECT_TRUE(ExtractTagAttributePairs(html, "div", "data-filename", "", Never).empty());
  EXPECT_EQ(ExtractTagAttributePairs(html, "DIV", "Data-FileName", "DATA-EMBED-FILE-GUID", Never),
            (std::vector<AttributePair>{{"f", "g"}}));
}

TEST(EntryHtmlTest, CancellationIsAskedBeforeEachTag) {
  std::string html;
  for (int i = 0; i < 10; ++i) {
    html += "<div data-filename=\"f" + std::to_string(i) + "\" data-embed-file-guid=\"g\">";
  }
  // A callback that returns true on its first call ends the scan before any tag is read.
  EXPECT_TRUE(
      ExtractTagAttributePairs(html, "div", "data-filename", "data-embed-file-guid", [] {
        return true;
      }).empty());
  // The first three calls return false and the fourth returns true. Exactly three of the ten tags
  // are read before the scan stops.
  int asked = 0;
  const auto pairs = ExtractTagAttributePairs(html, "div", "data-filename",
                                              "data-embed-file-guid", [&asked] {
                                                return ++asked > 3;
                                              });
  EXPECT_EQ(pairs.size(), 3u);
}

TEST(EntryHtmlTest, MegabyteOfMarkup) {
  // Deeply nested, unclosed and malformed markup of a megabyte: the scan is
  // iterative, so it ends normally and finds the marker at the end.
  std::string html;
  while (html.size() < (1u << 20)) html += "<div class=x><span><b><<!<?</ ";
  html += R"(<div data-filename="last" data-embed-file-guid="g">)";
  const auto pairs = EmbeddedFiles(html);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "last");

  // The first quote opens a value that the second closes, so "a" matches with an empty value. The
  // remaining quotes are then walked once.
  const std::string quotes(1u << 20, '"');
  EXPECT_EQ(GetTagAttributeValue(" a=" + quotes, "a"), "");
  // A name of about a million characters is skipped in one pass before "b=2" is reached.
  const std::string names(1u << 20, 'a');
  EXPECT_EQ(GetTagAttributeValue(names + "=1 b=2", "b"), "2");
}

TEST(EntryHtmlTest, AttributeValues) {
  struct Case {
    std::string text;
    const char* name;
    std::string expected;
  };
  // Each text is what follows a tag name. A "#" or "/" before a name is skipped as a non-name
  // character, so "#a" and "/a" both read as "a".
  const Case cases[] = {
      {R"( a="1" b='2' c=3)", "b", "2"},
      {R"( a="1" b='2' c=3)", "c", "3"},
      {R"( A="x")", "a", "x"},
      {R"( checked a=1)", "checked", ""},  // no "=": passed over
      {R"( checked a=1)", "a", "1"},
      {R"( a = "x y" )", "a", "x y"},
      {R"( a=)", "a", ""},
      {R"( a="unterminated)", "a", "unterminated"},
      {R"( a='it"s')", "a", R"(it"s)"},
      {R"( /a=1)", "a", "1"},
      {R"( data-x:y.z_w=1)", "data-x:y.z_w", "1"},
      {R"( #a=1)", "a", "1"},
      {"", "a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetTagAttributeValue(c.text, c.name), c.expected) << c.text;
  }
}

// Results are (guid, filename) as UTF-16, whatever the key order inside each object. Trailing
// commas and comments make the whole list invalid.
TEST(EntryHtmlTest, AttachList) {
  using Refs = std::vector<AttachmentReference>;
  struct Case {
    const char* name;
    std::string json;
    Refs expected;
  };
  const Case cases[] = {
      {"two files",
       R"([{"filename":"a.png","guid":"g1"},{"guid":"g2","filename":"日記.txt","size":3}])",
       {{u"g1", u"a.png"}, {u"g2", u"日記.txt"}}},
      {"duplicates and order kept",
       R"([{"filename":"b","guid":"2"},{"filename":"a","guid":"1"},{"filename":"b","guid":"2"}])",
       {{u"2", u"b"}, {u"1", u"a"}, {u"2", u"b"}}},
      {"numeric guid passed over", R"([{"filename":"a","guid":7},{"filename":"b","guid":"g"}])",
       {{u"g", u"b"}}},
      {"missing key passed over", R"([{"filename":"a"},{"guid":"g"}])", {}},
      {"non-objects passed over", R"([1,"x",null,[{"filename":"a","guid":"g"}]])", {}},
      {"object, not list", R"({"filename":"a","guid":"g"})", {}},
      {"invalid JSON", R"([{"filename":"a","guid":"g"})", {}},
      {"trailing comma", R"([{"filename":"a","guid":"g"},])", {}},
      {"comment", R"([/*x*/{"filename":"a","guid":"g"}])", {}},
      {"escapes", R"([{"filename":"a\"b\u00e9","guid":"g"}])", {{u"g", u"a\"bé"}}},
      {"stray byte", "[{\"filename\":\"a\xFF\",\"guid\":\"g\"}]", {{u"g", u"a\uFFFD"}}},
      {"empty list", "[]", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAttachList(c.json), c.expected) << c.name;
  }
}

TEST(EntryHtmlTest, NestingBeyondTheValueTreeLimitIsRefused) {
  // 100000 levels of nesting exceed the limit, so the callback's throw gives an empty list instead
  // of a deep parse.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(ParseAttachList(deep).empty());

  // The outer list and object add their own levels above the nested lists. A few levels under the
  // limit still parse, while one past it empties the whole result.
  auto list_with_nested_extra = [](int depth) {
    return R"([{"filename":"a","guid":"g","extra":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}]";
  };
  EXPECT_EQ(ParseAttachList(list_with_nested_extra(kValueTreeMaxDepth - 3)).size(), 1u);
  EXPECT_TRUE(ParseAttachList(list_with_nested_extra(kValueTreeMaxDepth + 1)).empty());
}

}  // namespace
}  // namespace quorvane
