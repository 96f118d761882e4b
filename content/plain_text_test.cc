/*
 * Checks that GetPlainText removes tags and nothing else, for short cases and for texts of about a
 * megabyte.
 */
#include "content/plain_text.h"

#include <gtest/gtest.h>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

TEST(GetPlainTextTest, DropsTagsOnly) {
  // A quoted ">" inside an attribute does not end the tag; inside script only tags are removed, so
  // "'<b>'" becomes "''"; a "<" that closes no tag stays, while "<>" is an empty tag.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"<p>a&amp;b</p>", u"a&amp;b"},
      {u"1 < 2", u"1 < 2"},
      {u"a <b <i>c</i>", u"a <b c"},
      {u"<script>var x = '<b>';</script>y", u"var x = '';y"},
      {u"<a title='x>y'>link</a>", u"link"},
      {u"line\n <br/>\tend", u"line\n \tend"},
      {u"<", u"<"},
      {u"<>", u""},
      {u"", u""},
      {u"\U0001F600<b>\U0001F600</b>", u"\U0001F600\U0001F600"},
  };
  for (const auto& [html, text] : cases) {
    EXPECT_EQ(WideToUtf8(GetPlainText(SplitIntoChars(html))), WideToUtf8(text));
  }
}

TEST(GetPlainTextTest, MegabyteEntries) {
  std::u16string html;
  std::u16string expected;
  while (html.size() < (1u << 20)) {
    html += u"<div class=\"p\"><span style='color:red'>日記</span> 1 &lt; 2<br></div>";
    expected += u"日記 1 &lt; 2";
  }
  EXPECT_EQ(GetPlainText(SplitIntoChars(html)), expected);

  // 2^20 lone "<" elements: none starts a tag, so all are kept.
  const CharList brackets(1u << 20, u"<");
  EXPECT_EQ(GetPlainText(brackets).size(), brackets.size());

  // Every "<" opens a quote that only escaped quotes follow: no tag anywhere,
  // and no scan from each "<" to the end.
  std::u16string escaped_quotes;
  while (escaped_quotes.size() < (1u << 20)) escaped_quotes += u"<\\'";
  // Runs long enough to show if each "<" were scanned to the end of the text, which would make the
  // time quadratic.
  EXPECT_EQ(GetPlainText(SplitIntoChars(escaped_quotes)), escaped_quotes);
}

}  // namespace
}  // namespace quorvane
