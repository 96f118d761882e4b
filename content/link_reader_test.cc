/*
 * Tests ReadLinkAt and ReadHashtagAt over character lists made by SplitIntoChars, in which each
 * element is one character, so positions count characters and not code units. A call gets a start
 * position and returns the inclusive index of the last element it read, or -1 when nothing starts
 * there. On a match it sets the target and, for hashtags, records the tag text in a HashtagList.
 * The cases fix where an address or hashtag stops, how inline tags inside it are skipped in the
 * target, and that a failed call leaves the target alone.
 */
#include "content/link_reader.h"

#include <gtest/gtest.h>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

struct LinkCase {
  std::u16string text;
  std::int64_t position;
  std::int64_t end;
  std::u16string target;
};

TEST(ReadLinkAtTest, AddressesAsWritten) {
  const LinkCase cases[] = {
      {u"ttp://a/b", 0, 8, u"http://a/b"},
      {u"ttps://a/b", 0, 9, u"https://a/b"},
      {u"TTP://a", 0, 6, u"TTP://a"},
      {u"HTTP://a/(b)", 0, 8, u"HTTP://a/"},
      {u"file://C:\\My Files\\a.txt|b", 0, 23, u"file://C:\\My Files\\a.txt"},
      {u"ftp://a b", 0, 6, u"ftp://a"},
      {u"http://a\\b", 0, 7, u"http://a"},
      {u"ftp://a<b>b</b>c d", 0, 15, u"ftp://abc"},
      {u"ftp://a<b>b</b> d", 0, 14, u"ftp://ab"},
      {u"ftp://a<br>b", 0, 6, u"ftp://a"},
      {u"https://例え.jp/パス。次", 0, 17, u"https://例え.jp/パス。次"},
      {u"ｈｔｔｐｓ：／／a", 0, 8, u"ｈｔｔｐｓ：／／a"},
      {u"h<b>ttp://a", 0, 10, u"http://a"},
      {u"xhttp://a", 1, 8, u"http://a"},
      {u"http:/a", 0, -1, u""},
      {u"mailto:a", 0, -1, u""},
      {u"http://a\tb", 0, 7, u"http://a"},
      {u"http://a\uFF40b", 0, 7, u"http://a"},
      {u"http://a\"b", 0, 7, u"http://a"},
  };
  for (const LinkCase& c : cases) {
    // Labels each failure with the case text.
    SCOPED_TRACE(WideToUtf8(c.text));
    std::u16string target;
    HashtagList hashtags;
    EXPECT_EQ(ReadLinkAt(SplitIntoChars(c.text), c.position, target, hashtags), c.end);
    EXPECT_EQ(WideToUtf8(target), WideToUtf8(c.target));
    // Reading an address never records a hashtag.
    EXPECT_TRUE(hashtags.texts().empty());
  }
}

// Positions in the text below: the first hashtag spans 0..5, "#旅行" 7..9, "#tag" 11..14 (the period
// ends it), and "#<b>a</b>b" 29..38.
TEST(ReadLinkAtTest, HashtagsCollectedOnceInOrder) {
  const CharList text =
      SplitIntoChars(u"#旅行、京都 #旅行 #tag. # tag #. ＃x #<b>a</b>b #<i></i> ");
  HashtagList hashtags;
  // An entry already in the list stays first; the ones read here follow in reading order, stored
  // without "#".
  hashtags.Add(u"既存");
  std::u16string target;
  EXPECT_EQ(ReadLinkAt(text, 0, target, hashtags), 5);
  EXPECT_EQ(target, u"#旅行、京都");
  target.clear();
  EXPECT_EQ(ReadLinkAt(text, 7, target, hashtags), 9);
  EXPECT_EQ(target, u"#旅行");
  target.clear();
  EXPECT_EQ(ReadLinkAt(text, 11, target, hashtags), 14);
  EXPECT_EQ(target, u"#tag");

  // Every failing call below must leave target as it was.
  target = u"kept";
  EXPECT_EQ(ReadLinkAt(text, 17, target, hashtags), -1);  // "# tag"
  EXPECT_EQ(ReadLinkAt(text, 23, target, hashtags), -1);  // "#."
  EXPECT_EQ(ReadLinkAt(text, 26, target, hashtags), -1);  // full-width sign
  // ReadHashtagAt at the "x" after the full-width sign: no "#" there, so no hashtag.
  EXPECT_EQ(ReadHashtagAt(text, 27, target, hashtags), -1);
  EXPECT_EQ(target, u"kept");

  target.clear();
  EXPECT_EQ(ReadHashtagAt(text, 29, target, hashtags), 38);  // "#<b>a</b>b"
  EXPECT_EQ(target, u"#ab");
  // Inline tags alone make no hashtag.
  EXPECT_EQ(ReadHashtagAt(text, 40, target, hashtags), -1);

  const std::vector<std::u16string> expected = {u"既存", u"旅行、京都", u"旅行", u"tag", u"ab"};
  EXPECT_EQ(hashtags.texts(), expected);

  // A "#" that is the last element has no text after it and is no hashtag.
  const CharList last = SplitIntoChars(u"x#");
  EXPECT_EQ(ReadLinkAt(last, 1, target, hashtags), -1);
  // U+3000 does not end a hashtag but an ASCII space does: elements 0..3 are taken and the space
  // at 4 is not.
  const CharList ideographic = SplitIntoChars(u"#a\u3000b c");
  target.clear();
  EXPECT_EQ(ReadLinkAt(ideographic, 0, target, hashtags), 3);
  EXPECT_EQ(target, u"#a\u3000b");
}

TEST(ReadLinkAtTest, MegabyteAddress) {
  CharList text = SplitIntoChars(u"http://");
  // Pads to 2^20 elements, so the address runs to the last element and the target, which already
  // starts with "http", is as long as the text.
  text.resize(1u << 20, u"a");
  std::u16string target;
  HashtagList hashtags;
  EXPECT_EQ(ReadLinkAt(text, 0, target, hashtags), static_cast<std::int64_t>(text.size()) - 1);
  EXPECT_EQ(target.size(), text.size());
}

}  // namespace
}  // namespace quorvane
