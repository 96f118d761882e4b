/*
 * Table-driven tests for the two html passes of imported_html. Each case pairs an input with the
 * exact expected output, so any byte that changes beyond the intended edit fails the test. The
 * RemoveActiveContent tests cover handlers, script URLs, ordinary markup that must stay unchanged,
 * and inputs large enough to show linear cost.
 */
#include "import/imported_html.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

struct RewriteCase {
  const char* html;
  const char* expected;
};

TEST(RewriteHtmlAttributeTest, ReplacesQuotedValuesOfMatchingTagsOnly) {
  // The new value "new&1" comes out as "new&amp;1" because it is written HTML-escaped. The cases
  // also cover ASCII case in the tag, name and value, blanks around "=", a ">" inside an earlier
  // quoted value, and a trailing "/" before the ">".
  const RewriteCase cases[] = {
      {R"(<img data-guid="OLD" src="a.png">)", R"(<img data-guid="new&amp;1" src="a.png">)"},
      {R"(<IMG Data-Guid='old'>)", R"(<IMG Data-Guid='new&amp;1'>)"},
      {R"(<img  data-guid = "old" >)", R"(<img  data-guid = "new&amp;1" >)"},
      {R"(<img alt="a > b" data-guid="old">)", R"(<img alt="a > b" data-guid="new&amp;1">)"},
      {R"(<p>x</p><img data-guid="old"><img data-guid="old"/>)",
       R"(<p>x</p><img data-guid="new&amp;1"><img data-guid="new&amp;1"/>)"},
      // Unquoted, another value, another tag, another attribute: unchanged.
      {R"(<img data-guid=old>)", R"(<img data-guid=old>)"},
      {R"(<img data-guid="old1">)", R"(<img data-guid="old1">)"},
      {R"(<imgx data-guid="old"><div data-guid="old">)",
       R"(<imgx data-guid="old"><div data-guid="old">)"},
      {R"(<img xdata-guid="old"><img title="data-guid='old'">)",
       R"(<img xdata-guid="old"><img title="data-guid='old'">)"},
      // Text and comments are not markup.
      {R"(data-guid="old" <!-- <img data-guid="old"> -->)",
       R"(data-guid="old" <!-- <img data-guid="old"> -->)"},
      {R"(<img data-guid="old")", R"(<img data-guid="old")"},
      {"", ""},
  };
  // Streaming the input into the failure message shows which case failed.
  for (const RewriteCase& c : cases) {
    EXPECT_EQ(RewriteHtmlAttribute(c.html, "img", "data-guid", "old", "new&1"), c.expected)
        << c.html;
  }
}

TEST(RewriteHtmlAttributeTest, TheOldValueIsTextNotAPattern) {
  // "a.b" must not match "axb", so the old value is compared as plain text with EqualsIgnoreCase,
  // where a dot matches only a dot.
  EXPECT_EQ(
      RewriteHtmlAttribute(R"(<div data-embed-file-guid="a.b"><div data-embed-file-guid="axb">)",
                           "div", "data-embed-file-guid", "a.b", "c"),
      R"(<div data-embed-file-guid="c"><div data-embed-file-guid="axb">)");
}

struct SanitizeCase {
  const char* html;
  const char* expected;
};

TEST(RemoveActiveContentTest, TakesOutScriptsFramesAndHandlers) {
  // The script cases show that a "<" or "</p>" inside the content does not end it: only an end tag
  // "</script" followed by a blank, "/" or ">" does, and without one the rest of the html goes.
  // Embed and frame lose only their tag. Each handler is removed together with the blanks before
  // it. "java\tscript", leading blanks, "&#106;", "&#x6A;" and "&colon;" all read as
  // "javascript:". In the last case the "/" separates two attributes.
  const SanitizeCase cases[] = {
      {"a<script>alert`1`</script>b", "ab"},
      {"a<SCRIPT type='x'>if (a < b) x('</p>')</SCRIPT >b", "ab"},
      {"a<script>never closed", "a"},
      {"<iframe src='x.html'>fallback</iframe>c", "c"},
      {"<object data='x'><param name='a'></object>c", "c"},
      {"<embed src='x.swf'>c<frame src='y'>", "c"},
      {R"(<img src="a.png" onerror="alert`1`">)", R"(<img src="a.png">)"},
      {R"(<span ONCLICK='x``' class="c" onmouseover=y``>t</span>)", R"(<span class="c">t</span>)"},
      {R"(<a href="javascript:alert`1`">l</a>)", R"(<a>l</a>)"},
      {R"(<a href="  JavaScript:alert`1`">l</a>)", R"(<a>l</a>)"},
      {"<a href=\"java\tscript:x\">l</a>", "<a>l</a>"},
      {R"(<a href="&#106;avascript&colon;x">l</a>)", R"(<a>l</a>)"},
      {R"(<a href="&#x6A;avascript:x">l</a>)", R"(<a>l</a>)"},
      {R"(<form action="javascript:x"><button formaction='javascript:y'>)", R"(<form><button>)"},
      {R"(<svg><a xlink:href="javascript:x">l</a></svg>)", R"(<svg><a>l</a></svg>)"},
      {R"(<img src="x"/onerror="y">)", R"(<img src="x">)"},
  };
  for (const SanitizeCase& c : cases) EXPECT_EQ(RemoveActiveContent(c.html), c.expected) << c.html;
}

TEST(RemoveActiveContentTest, OrdinaryEntryMarkupArrivesUnchanged) {
  // Near misses that must survive: data-on and data-onclick (names not starting with "on"),
  // "onload" as a value, "javascript" later in a URL, a script inside a comment, a bare "<" and
  // ">" in text, and UTF-8 bytes.
  const std::string markup =
      R"(<p style="color:red">Day <b>one</b> &amp; <i>two</i></p>)"
      R"(<img data-guid="6b1c-11" src="data:image/png;base64,AAAA" alt='a "quoted" > alt'>)"
      R"(<span class="tag" data-on="x" data-onclick="y" title="onload">#tag</span>)"
      R"(<a href="https://example.org/javascript:x" target="_blank">link</a>)"
      R"(<a href="notes/javascript.html">js</a><a href="#top">top</a>)"
      R"(<div data-filename="a.pdf" data-embed-file-guid="g-1"></div>)"
      R"(<!-- <script>not markup</script> --> 1 < 2 and 3 > 2 <br/><hr>)"
      "\xe6\x97\xa5\xe8\xa8\x98 <ruby>\xe6\xbc\xa2<rt>kan</rt></ruby>";
  EXPECT_EQ(RemoveActiveContent(markup), markup);
}

TEST(RemoveActiveContentTest, LongInputsTakeLinearTime) {
  std::string html;
  // 200000 tags, each losing its handler, are rebuilt in one pass through a single EditedCopy.
  for (int i = 0; i < 200000; ++i) html += "<b onclick=x>";
  std::string expected;
  for (int i = 0; i < 200000; ++i) expected += "<b>";
  EXPECT_EQ(RemoveActiveContent(html), expected);
  // For a run of 1<<20 = 1048576 "<" bytes, each "<" is followed by another "<", which is not a
  // letter. ReadStartTag therefore fails at once and the walk moves on one byte at a time, keeping
  // the cost linear.
  const std::string unclosed(1 << 20, '<');
  EXPECT_EQ(RemoveActiveContent(unclosed), unclosed);
}

}  // namespace
}  // namespace quorvane
