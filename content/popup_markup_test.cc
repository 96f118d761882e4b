/*
 * Unit tests of the popup markup. Ids are fixed as g1, g2, … and the clock stands still, so each
 * expected string is written out in full through the Span and WordSpan templates. They cover date
 * spans split by tags, skipped elements, links and hashtags, escaping of text taken from the
 * entry, an empty id, page vocabulary and keyword spans. They also check sliced rebuilds with
 * clock wrap and group overflow, and linear time on long texts of unclosed tags.
 */
#include "content/popup_markup.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "content/keyword_match.h"

namespace quorvane {
namespace {

constexpr CivilDate kEntryDate{2024, 5, 15};

// GUIDs g1, g2, ... and a clock that stands still.
MarkupServices CountingServices() {
  // Shared so every copy of the function counts on from one value; with the clock fixed at 0 no
  // time passes, so budget 0 stops after each step and any larger budget runs to the end.
  auto count = std::make_shared<int>(0);
  return {[count] { return u"g" + Utf8ToWide(std::to_string(++*count)); }, [] { return 0u; }};
}

// Follows SpanTail's attribute order; popup_id goes in as given, so callers pass it in escaped
// form.
std::string Span(const std::string& guid, int group, int year, int month, int day,
                 const std::string& popup_id = "P") {
  return "<span id='" + guid + "' data-Velmora-popup-on-hover='1' data-Velmora-popup-id='" +
         popup_id + "' data-Velmora-popup-group='" + std::to_string(group) +
         "' data-Velmora-popup-year='" + std::to_string(year) + "' data-Velmora-popup-month='" +
         std::to_string(month) + "' data-Velmora-popup-day='" + std::to_string(day) + "'>";
}

struct Markup {
  std::string html;
  std::vector<std::u16string> hashtags;
};

// The default services are built on each call, so every Replace starts again at g1.
Markup Replace(const std::string& text, const std::string& popup_id = "P",
               const MarkupServices& services = CountingServices()) {
  HashtagList hashtags;
  const std::u16string html = ReplaceHtml(SplitIntoChars(Utf8ToWide(text)), kEntryDate,
                                          Utf8ToWide(popup_id), {}, {}, hashtags, services);
  return {WideToUtf8(html), hashtags.texts()};
}

TEST(ReplaceHtmlTest, DatesLinksAndHashtags) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Relative dates resolve against 2024-05-15, so "3日前" becomes the 12th; a date split by <b>
  // becomes three spans sharing group 0, and a date inside the entry's own link is left alone.
  const Case cases[] = {
      {"今日は3日前の話", "今日は" + Span("g1", 0, 2024, 5, 12) + "3日前</span>の話"},
      {"3<b>日</b>前", Span("g1", 0, 2024, 5, 12) + "3</span><b>" + Span("g2", 0, 2024, 5, 12) +
                           "日</span></b>" + Span("g3", 0, 2024, 5, 12) + "前</span>"},
      {"3日前と5月3日",
       Span("g1", 0, 2024, 5, 12) + "3日前</span>と" + Span("g2", 1, 2024, 5, 3) + "5月3日</span>"},
      {"x2024/5/3", "x" + Span("g1", 0, 2024, 5, 3) + "2024/5/3</span>"},
      {"<a href='x'>2024/5/3</a> 2024/5/4",
       "<a href='x'>2024/5/3</a> " + Span("g1", 0, 2024, 5, 4) + "2024/5/4</span>"},
      {"<script>var d='5/3';</script>", "<script>var d='5/3';</script>"},
      {"<textarea>5月3日 http://a", "<textarea>5月3日 http://a"},
      {"ttp://a/b c", "<a href=\"http://a/b\">ttp://a/b</a> c"},
      {"xftp://a", "x<a href=\"ftp://a\">ftp://a</a>"},
      {"http://a<b>b</b>c d",
       "<a href=\"http://abc\">http://a</a><b><a href=\"http://abc\">b</a></b>"
       "<a href=\"http://abc\">c</a> d"},
      {"#旅 #旅", "<a href=\"#旅\">#旅</a> <a href=\"#旅\">#旅</a>"},
      {"no dates here &amp; < there", "no dates here &amp; < there"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replace(c.text).html, c.expected) << c.text;
  }
  // The repeated hashtag is linked twice but recorded once, in first-seen order.
  EXPECT_EQ(Replace("#旅 #旅 #tag").hashtags, (std::vector<std::u16string>{u"旅", u"tag"}));
}

// A link's target keeps the entry's own character references; quotes and
// angle brackets can never leave the attribute.
TEST(ReplaceHtmlTest, TextFromTheEntryStaysInsideItsAttribute) {
  // Inside href the quote becomes &quot;, while the visible text keeps the entry's raw quote.
  EXPECT_EQ(Replace("#a\"onmouseover=\"x").html,
            "<a href=\"#a&quot;onmouseover=&quot;x\">#a\"onmouseover=\"x</a>");
  // The entry's &amp; stays as written in href and is not escaped a second time.
  EXPECT_EQ(Replace("http://a/?b=1&amp;c=2").html,
            "<a href=\"http://a/?b=1&amp;c=2\">http://a/?b=1&amp;c=2</a>");
  // All five special characters of the popup id are escaped.
  EXPECT_EQ(Replace("3日前", "x' onclick='y\"<&").html,
            Span("g1", 0, 2024, 5, 12, "x&#39; onclick=&#39;y&quot;&lt;&amp;") + "3日前</span>");
}

TEST(ReplaceHtmlTest, MissingGuidLeavesAnEmptyId) {
  const MarkupServices no_guid{[] { return std::u16string(); }, [] { return 0u; }};
  // An empty GUID still gives a well-formed span with id=''.
  EXPECT_EQ(Replace("3日前", "P", no_guid).html, Span("", 0, 2024, 5, 12) + "3日前</span>");
}

TEST(ReplaceHtmlTest, PageVocabularyTakesPart) {
  // The hiragana keyword matches the katakana text and gives the entry day plus one, 2024-05-16;
  // the anniversary rule's month 7, day 1 gives 2024-07-01 as group 1.
  const auto relative = ReadRelativeDateKeywords(nlohmann::json::parse(
      R"([{"name": "t", "keyword": ["あした"], "offset": "relative", "day": 1}])"));
  const auto anniversaries = ReadAnniversaryRules(nlohmann::json::parse(
      R"([{"name": "d", "available": true, "keyword": ["記念日"],
           "enactment": [{"month": 7, "day": 1}]}])"));
  HashtagList hashtags;
  const std::u16string html = ReplaceHtml(SplitIntoChars(u"アシタと記念日"), kEntryDate, u"P",
                                          relative, anniversaries, hashtags, CountingServices());
  EXPECT_EQ(WideToUtf8(html), Span("g1", 0, 2024, 5, 16) + "アシタ</span>と" +
                                  Span("g2", 1, 2024, 7, 1) + "記念日</span>");
}

std::string Word(const std::string& text, const std::vector<std::u16string>& keywords,
                 const std::string& popup_id = "P") {
  KeywordList list;
  for (const std::u16string& keyword : keywords) list.push_back(MakeNormalizedKeyword(keyword));
  // Month -5 and day 0 show that ReplaceWord writes the date as given, without checking it.
  return WideToUtf8(ReplaceWord(SplitIntoChars(Utf8ToWide(text)), 2024, -5, 0, Utf8ToWide(popup_id),
                                list, CountingServices()));
}

std::string WordSpan(const std::string& guid, int counter, const std::string& keyword) {
  return "<span id='" + guid +
         "' data-Velmora-popup-on-hover='1' data-Velmora-popup-id='P' data-Velmora-popup-group='"
         "word-" +
         std::to_string(counter) +
         "' data-Velmora-popup-year='2024' data-Velmora-popup-month='-5' "
         "data-Velmora-popup-day='0' data-Velmora-popup-is-keyword='1' "
         "data-Velmora-popup-keyword='" +
         keyword + "'>";
}

TEST(ReplaceWordTest, KeywordSpans) {
  // Matches the upper-case text; the apostrophe element reaches the attribute as backslash plus
  // &#39;.
  EXPECT_EQ(Word("ROCK'N roll", {u"rock'n"}),
            WordSpan("g1", 0, "rock\\&#39;n") + "ROCK'N</span> roll");
  // "abc" comes first in the list and wins over "ab" even across the <b>; both pieces of the first
  // match share counter 0, and the next match gets 1.
  EXPECT_EQ(Word("ab<b>c</b> abc", {u"abc", u"ab"}),
            WordSpan("g1", 0, "abc") + "ab</span><b>" + WordSpan("g2", 0, "abc") + "c</span></b> " +
                WordSpan("g3", 1, "abc") + "abc</span>");
  // Text inside the entry's own link is not marked.
  EXPECT_EQ(Word("<a>abc</a>abc", {u"abc"}),
            "<a>abc</a>" + WordSpan("g1", 0, "abc") + "abc</span>");
  // The keyword's special characters are escaped in the attribute, while the matched text is
  // copied as it stands.
  EXPECT_EQ(Word("x<y\"&z", {u"<y\"&"}),
            "x" + WordSpan("g1", 0, "&lt;y&quot;&amp;") + "<y\"&</span>z");
  EXPECT_EQ(Word("", {u"a"}), "");
  EXPECT_EQ(Word("abc", {}), "abc");
}

// A clock that moves one millisecond each time it is read, from a start
// just below the 32-bit wrap.
MarkupServices SteppingClock(std::uint32_t start) {
  // The GUID counter is separate from the clock, so ids still run g1, g2, ….
  auto now = std::make_shared<std::uint32_t>(start);
  auto guid = std::make_shared<int>(0);
  return {[guid] { return u"g" + Utf8ToWide(std::to_string(++*guid)); },
          [now] { return (*now)++; }};
}

std::string Slices(const CharList& list, std::uint32_t budget, const MarkupServices& services,
                   int* calls, MarkupSlicePosition position = {}) {
  const TaggedText text(list);
  const std::vector<KeywordList> none_forms;
  const std::vector<RelativeDateKeyword> none_keywords;
  const std::vector<AnniversaryRule> none_rules;
  const DateVocabulary vocabulary{none_forms, none_keywords, none_forms, none_rules};
  std::u16string html;
  *calls = 0;
  do {
    html += ReplaceHtml3(text, kEntryDate, u"P", vocabulary, position, budget, services);
    ++*calls;
  } while (position.remaining > 0 && *calls < 100000);
  return WideToUtf8(html);
}

TEST(ReplaceHtml3Test, SlicesJoinToTheWholeRebuild) {
  const CharList list = SplitIntoChars(u"今日は3<b>日</b>前の話 ttp://a #x <i>2024/5/3</i>");
  HashtagList hashtags;
  const std::string whole =
      WideToUtf8(ReplaceHtml(list, kEntryDate, u"P", {}, {}, hashtags, CountingServices()));
  int calls = 0;
  // With a stopped clock, budget 0 gives one step per call, and this text needs more than ten
  // steps.
  EXPECT_EQ(Slices(list, 0, CountingServices(), &calls), whole);
  EXPECT_GT(calls, 10);
  // One millisecond passes per reading: a budget of 1 is one step too,
  // across the wrap of the tick.
  int stepping_calls = 0;
  // Starting at UINT32_MAX - 3, the reading after each step is one above began, so a difference of
  // 1 ends the call after one step, as many calls as with budget 0.
  EXPECT_EQ(Slices(list, 1, SteppingClock(UINT32_MAX - 3), &stepping_calls), whole);
  EXPECT_EQ(stepping_calls, calls);
  // The budget is never reached, so a single call does it all.
  EXPECT_EQ(Slices(list, 1000000, SteppingClock(UINT32_MAX - 3), &calls), whole);
  EXPECT_EQ(calls, 1);
}

TEST(ReplaceHtml3Test, OneStepPerCallWithBudgetZero) {
  const TaggedText text(SplitIntoChars(u"abcdefghij"));
  const std::vector<KeywordList> forms;
  const std::vector<RelativeDateKeyword> keywords;
  const std::vector<AnniversaryRule> rules;
  const DateVocabulary vocabulary{forms, keywords, forms, rules};
  MarkupSlicePosition position;
  // Ten one-character steps: after the first, start is 1 and remaining 9.
  EXPECT_EQ(ReplaceHtml3(text, kEntryDate, u"P", vocabulary, position, 0, CountingServices()),
            u"a");
  EXPECT_EQ(position.start, 1);
  EXPECT_EQ(position.remaining, 9);
  // At or past the end, or negative: nothing, the position as given.
  for (std::int64_t start : {10, 11, -1}) {
    position = {7, start, 3};
    EXPECT_EQ(ReplaceHtml3(text, kEntryDate, u"P", vocabulary, position, 0, CountingServices()),
              u"");
    EXPECT_EQ(position.group, 7);
    EXPECT_EQ(position.start, start);
    EXPECT_EQ(position.remaining, 3);
  }
}

TEST(ReplaceHtml3Test, GroupNumberWrapsAtTheTopOfThirtyTwoBits) {
  int calls = 0;
  MarkupSlicePosition position;
  position.group = INT32_MAX;
  // The stopped clock and budget 1000 give a single call; the second date's group wraps from
  // INT32_MAX to INT32_MIN.
  EXPECT_EQ(Slices(SplitIntoChars(u"3日前 5月3日"), 1000, CountingServices(), &calls, position),
            Span("g1", INT32_MAX, 2024, 5, 12) + "3日前</span> " +
                Span("g2", INT32_MIN, 2024, 5, 3) + "5月3日</span>");
}

// Texts whose "<" never closes a tag: the walk stays linear (a quadratic
// walk would take minutes here).
TEST(ReplaceHtmlTest, UnclosedTagsOfAQuarterMegabyte) {
  // In each unit a "<" opens a quote or attribute that never closes, so no tag is found and the
  // text comes back unchanged.
  for (std::u16string_view unit : {u"<\\'", u"1<'", u"<\""}) {
    std::u16string text;
    while (text.size() < (1u << 18)) text += unit;
    HashtagList hashtags;
    EXPECT_EQ(
        ReplaceHtml(SplitIntoChars(text), kEntryDate, u"P", {}, {}, hashtags, CountingServices()),
        text);
  }
  std::u16string many;
  // 100000 distinct hashtags ("#t0 ", "#t1 ", …), each recorded once.
  for (int i = 0; i < 100000; ++i) many += u"#t" + Utf8ToWide(std::to_string(i)) + u" ";
  HashtagList hashtags;
  ReplaceHtml(SplitIntoChars(many), kEntryDate, u"P", {}, {}, hashtags, CountingServices());
  EXPECT_EQ(hashtags.texts().size(), 100000u);
}

}  // namespace
}  // namespace quorvane
