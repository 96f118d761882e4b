// The markup of random entries read back by an independent HTML parser
// (python3's html.parser): every span and link is closed, carries exactly
// the template's attributes, and the text reads the same as the entry's.
// The time-sliced rebuild joins to the same HTML at any budget.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "content/keyword_match.h"
#include "content/popup_markup.h"

namespace quorvane {
namespace {

// Dates written relative to the entry resolve against this day.
constexpr CivilDate kEntryDate{2024, 5, 15};
// Holds an apostrophe, a quote, "<", "&" and ">", so every escaped character must come back
// decoded in the checker's comparison.
constexpr char kPopupId[] = "p'\"<&>";

// Reads one JSON case per line. html.parser lowercases attribute names and decodes character
// references, so the expected names are lowercase and values compare against the raw popup id and
// keyword. A span whose first attribute is id, or a link whose only attribute is href, counts as
// markup; every other tag must match the input's tags in order. The script exits 1 if any case
// fails and prints the first five failures.
constexpr char kChecker[] = R"PY(
import json, re, sys
from html.parser import HTMLParser

GUID = re.compile(r'^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$')
DATE_ATTRS = ['id', 'data-velmora-popup-on-hover', 'data-velmora-popup-id',
              'data-velmora-popup-group', 'data-velmora-popup-year',
              'data-velmora-popup-month', 'data-velmora-popup-day']
WORD_ATTRS = DATE_ATTRS + ['data-velmora-popup-is-keyword', 'data-velmora-popup-keyword']
VOID = {'br', 'img', 'hr'}

class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.tags, self.ours, self.stack, self.faults = [], [], [], [], []
    def handle_starttag(self, tag, attrs):
        names = [n for n, _ in attrs]
        if tag == 'span' and names[:1] == ['id']:
            self.ours.append(('span', attrs))
        elif tag == 'a' and names == ['href']:
            self.ours.append(('a', attrs))
        else:
            self.tags.append((tag, attrs))
        if tag not in VOID:
            self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.faults.append('end tag %s does not close %s' % (tag, self.stack[-1:]))
        else:
            self.stack.pop()
    def handle_data(self, data):
        self.text.append(data)

def read(html):
    reader = Reader()
    reader.feed(html)
    reader.close()
    return reader

def check(case):
    faults = []
    source, result = read(case['input']), read(case['output'])
    faults += result.faults
    if result.stack:
        faults.append('left open: %s' % result.stack)
    if ''.join(source.text) != ''.join(result.text):
        faults.append('text differs')
    if source.tags != result.tags:
        faults.append('tags of the entry changed')
    for tag, attrs in result.ours:
        values = dict(attrs)
        if tag == 'a':
            continue
        expected = WORD_ATTRS if case['keyword'] is not None else DATE_ATTRS
        if [n for n, _ in attrs] != expected:
            faults.append('span attributes %s' % attrs)
            continue
        if not GUID.match(values['id']) or values['data-velmora-popup-on-hover'] != '1':
            faults.append('span id %s' % attrs)
        if values['data-velmora-popup-id'] != case['popup']:
            faults.append('popup id %r' % values['data-velmora-popup-id'])
        if case['keyword'] is not None and values['data-velmora-popup-keyword'] != case['keyword']:
            faults.append('keyword %r' % values['data-velmora-popup-keyword'])
    return faults

failed = 0
for line in open(sys.argv[1], encoding='utf-8'):
    case = json.loads(line)
    faults = check(case)
    if faults:
        failed += 1
        if failed <= 5:
            print(json.dumps({'input': case['input'], 'faults': faults}, ensure_ascii=False))
sys.exit(1 if failed else 0)
)PY";

// Entries made of the pieces an editor writes, with tags always closed and
// no raw ">" in text.
class EntryMaker {
 public:
  // A fixed seed gives the same entries on every run.
  explicit EntryMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    std::string html;
    // Each entry has 1 to 25 top-level pieces.
    const int pieces = Pick(1, 25);
    for (int i = 0; i < pieces; ++i) html += Piece(0);
    return html;
  }

 private:
  // Both bounds are inclusive.
  int Pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  std::string Piece(int depth) {
    // clang-format off
    static const char* kLeaves[] = {
        "今日は", "abc", " ", "の", "話", "3日前", "2024/5/3", "5月3日", "3<b>日</b>前",
        "<i>2024</i>/5/3", "月曜日", "2週間後", "http://example.com/a?b=1&amp;c=2",
        "ttp://x.y/z", "https://a/<b>b</b>c", "ftp://f", "#旅", "#a\"onmouseover=\"x",
        "#tag<b>x</b>y", "'", "\"", "it's", "&", "&amp;", "&lt;", "< x<b>y</b>", "<br>",
        "<a class=\"k\" href=\"x\">2024/5/3</a>", "<script>var d='5/3';</script>",
        "<textarea>3日前</textarea>", "<button>#x</button>", "ROCK'N", "rock'n roll",
        "１２月３日"};
    // clang-format on
    static const char* kWrappers[][2] = {{"<span class=\"u\">", "</span>"},
                                         {"<font color='red'>", "</font>"},
                                         {"<div>", "</div>"},
                                         {"<b>", "</b>"}};
    // One time in five, below depth 3, a piece becomes a wrapper around 1 to 3 inner pieces, so
    // nesting stops at three wrappers.
    if (depth < 3 && Pick(0, 4) == 0) {
      const auto& wrapper = kWrappers[Pick(0, 3)];
      std::string inner;
      for (int i = Pick(1, 3); i > 0; --i) inner += Piece(depth + 1);
      return std::string(wrapper[0]) + inner + wrapper[1];
    }
    // Leaves include dates split by tags, addresses with tags and references, hashtags with
    // quotes, apostrophes and skipped-content elements.
    return kLeaves[Pick(0, static_cast<int>(std::size(kLeaves)) - 1)];
  }

  std::mt19937 random_;
};

// The HTML with every span id replaced by "G".
std::string MaskGuids(const std::string& html) {
  static const std::string kOpen = "<span id='";
  std::string masked;
  std::size_t from = 0;
  // from is where the next unmasked copy starts; each id value is replaced by "G".
  for (std::size_t at = html.find(kOpen); at != std::string::npos; at = html.find(kOpen, from)) {
    const std::size_t id = at + kOpen.size();
    const std::size_t close = html.find('\'', id);
    masked += html.substr(from, id - from) + "G";
    // Starts the next copy at the closing apostrophe, so it stays in the output.
    from = close;
  }
  return masked + html.substr(from);
}

MarkupServices SteppingClock() {
  // 16 readings before the 32-bit wrap; the shared pointer lets every copy of the function advance
  // one counter, one per reading.
  auto now = std::make_shared<std::uint32_t>(0xFFFFFFF0u);
  return {DefaultMarkupServices().new_guid, [now] { return (*now)++; }};
}

std::string Sliced(const CharList& list, std::uint32_t budget, const MarkupServices& services) {
  // The vocabulary is empty, matching the empty keyword and rule lists given to ReplaceHtml in the
  // test.
  const TaggedText text(list);
  const std::vector<KeywordList> forms;
  const std::vector<RelativeDateKeyword> keywords;
  const std::vector<AnniversaryRule> rules;
  const DateVocabulary vocabulary{forms, keywords, forms, rules};
  MarkupSlicePosition position;
  std::u16string html;
  // do-while: an empty entry makes one call that returns nothing and leaves remaining at 0.
  do {
    html += ReplaceHtml3(text, kEntryDate, Utf8ToWide(kPopupId), vocabulary, position, budget,
                         services);
  } while (position.remaining > 0);
  return WideToUtf8(html);
}

// One line for the checker; keyword is the keyword attribute's expected
// value, null for date markup.
std::string CaseLine(const std::string& entry, const std::string& output, const char* keyword) {
  nlohmann::json line = {{"input", entry}, {"output", output}, {"popup", kPopupId}};
  // A null keyword tells the checker to expect the date attribute list; a string selects the
  // keyword list and its value.
  line["keyword"] = keyword != nullptr ? nlohmann::json(keyword) : nlohmann::json();
  return line.dump() + "\n";
}

TEST(PopupMarkupInvariantsTest, RandomEntriesReadBackWhole) {
  ScopedTempDir dir;
  const std::string checker = dir.WriteFile("check.py", kChecker);
  std::string cases;
  EntryMaker maker(20240515);
  const KeywordList keywords = {MakeNormalizedKeyword(u"rock'n"), MakeNormalizedKeyword(u"it's"),
                                MakeNormalizedKeyword(u"abc")};
  // The values the checker expects after decoding: each apostrophe comes back preceded by a
  // backslash.
  const char* keyword_values[] = {"rock\\'n", "it\\'s", "abc"};
  for (int i = 0; i < 400; ++i) {
    const std::string entry = maker.Make();
    const CharList list = SplitIntoChars(Utf8ToWide(entry));
    HashtagList hashtags;
    const std::string html =
        WideToUtf8(ReplaceHtml(list, kEntryDate, Utf8ToWide(kPopupId), {}, {}, hashtags));
    cases += CaseLine(entry, html, nullptr);
    // One keyword per run, so that the checker knows the attribute's value.
    const std::size_t k = static_cast<std::size_t>(i) % keywords.size();
    const std::string words =
        WideToUtf8(ReplaceWord(list, 2024, 5, 15, Utf8ToWide(kPopupId), {keywords[k]}));
    cases += CaseLine(entry, words, keyword_values[k]);

    const std::string whole = MaskGuids(html);
    // Budget 0 does one step per call; budget 1 on the stepping clock also does one step per call,
    // across the wrap; 100000 lets a call run far longer. Each must join to the same HTML once ids
    // are masked.
    EXPECT_EQ(MaskGuids(Sliced(list, 0, DefaultMarkupServices())), whole) << entry;
    EXPECT_EQ(MaskGuids(Sliced(list, 1, SteppingClock())), whole) << entry;
    EXPECT_EQ(MaskGuids(Sliced(list, 100000, DefaultMarkupServices())), whole) << entry;
  }
  const std::string input = dir.WriteFile("cases.jsonl", cases);
  // RunShell returns 0 only when the checker reports no failing case; python3 must be on the path.
  EXPECT_EQ(RunShell("python3 " + ShellQuote(checker) + " " + ShellQuote(input)), 0);
}

}  // namespace
}  // namespace quorvane
