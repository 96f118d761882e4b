/*
 * Checks FindDates against a fixed Wednesday entry date, first with no page vocabulary and then
 * with relative keywords and anniversary rules parsed from JSON. Each case gives the text, start
 * position and entry date, and expects found, the end of the chain and the resolved date. The date
 * must equal the entry date when nothing is found. Further tests check that forms and records pair
 * only up to the shorter list, and that a megabyte of text without dates yields nothing.
 */
#include "content/date_finder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

constexpr CivilDate kEntryDate{2024, 5, 15};  // a Wednesday

// Records are declared before their forms. That way the forms, built from them by FormsOf in the
// initialiser list, read only records that are already constructed; reordering the members would
// break this.
struct Vocabulary {
  std::vector<RelativeDateKeyword> relative;
  std::vector<AnniversaryRule> anniversaries;
  std::vector<KeywordList> relative_forms;
  std::vector<KeywordList> anniversary_forms;

  Vocabulary(const char* relative_json, const char* anniversary_json)
      : relative(ReadRelativeDateKeywords(nlohmann::json::parse(relative_json))),
        anniversaries(ReadAnniversaryRules(nlohmann::json::parse(anniversary_json))),
        relative_forms(FormsOf(relative)),
        anniversary_forms(FormsOf(anniversaries)) {}

  // The view holds references into this object, which the function-local statics below keep alive
  // for the whole run.
  DateVocabulary view() const {
    return {relative_forms, relative, anniversary_forms, anniversaries};
  }
};

const Vocabulary& Empty() {
  static const Vocabulary vocabulary("[]", "[]");
  return vocabulary;
}

const Vocabulary& PageVocabulary() {
  // The records cover both spellings of the relative offset, an absolute offset and records with
  // no offset at all. The rules include ones that yield nothing and one that yields an impossible
  // day.
  static const Vocabulary vocabulary(
      R"([
        {"name": "tomorrow", "keyword": ["あした", "明日"], "offset": "relative", "day": 1},
        {"name": "next-year", "keyword": ["来年"], "offset": "relative", "year": 1},
        {"name": "next-month", "keyword": ["来月"], "offset": "RELATIVE", "month": 1},
        {"name": "new-year-day", "keyword": ["元旦"], "offset": "absolute", "month": 1, "day": 1},
        {"name": "christmas", "keyword": ["クリスマス"], "month": 12, "day": 25},
        {"name": "leap", "keyword": ["閏日"], "month": 2, "day": 29}
      ])",
      R"([
        {"name": "marine", "available": true, "keyword": ["海の日"],
         "enactment": [{"start": 2003, "month": 7, "nth": 3, "week": 1}]},
        {"name": "vernal", "available": true, "keyword": ["春分の日"],
         "enactment": [{"type": "vernal-equinox-day"}]},
        {"name": "off", "keyword": ["休みの日"],
         "enactment": [{"month": 8, "day": 1}]},
        {"name": "bad-day", "available": true, "keyword": ["変な日"],
         "enactment": [{"month": 2, "day": 30}]},
        {"name": "bad-day-fallback", "available": true, "keyword": ["変な日"],
         "enactment": [{"month": 3, "day": 3}]}
      ])");
  return vocabulary;
}

struct FindCase {
  std::u16string text;
  std::int64_t start;
  CivilDate entry;
  bool found;
  std::int64_t end;
  CivilDate date;
};

// When nothing is expected, end is not compared, but the date must still be the untouched entry
// date.
void Check(const FindCase& c, const Vocabulary& vocabulary) {
  SCOPED_TRACE(WideToUtf8(c.text) + " @" + std::to_string(c.start));
  const FoundDate result = FindDates(SplitIntoChars(c.text), c.start, c.entry, vocabulary.view());
  EXPECT_EQ(result.found, c.found);
  if (c.found) {
    EXPECT_EQ(result.end, c.end);
  }
  EXPECT_EQ(result.date, c.found ? c.date : c.entry);
}

TEST(FindDatesTest, ExpressionsAndChains) {
  // Traces: 3日前の月曜日 moves 05-15 to the Sunday 05-12, then to the Monday 05-13. A second absolute
  // piece (5月3日6月4日) or a piece that fails (3日前の99日) leaves the earlier result and end. Starting
  // at 1 in 13月1日 reads 3月1日. 20000年後 reaches 22024, but 40000年後 leaves the calendar, and so does
  // 2147483647日後, though that expression itself fits in 32 bits.
  const FindCase cases[] = {
      {u"3日前", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"2週間後", 0, kEntryDate, true, 3, {2024, 5, 29}},
      {u"1年前", 0, kEntryDate, true, 2, {2023, 5, 15}},
      {u"5月3日", 0, kEntryDate, true, 3, {2024, 5, 3}},
      {u"3日", 0, kEntryDate, true, 1, {2024, 5, 3}},
      {u"2023/12/24", 0, kEntryDate, true, 9, {2023, 12, 24}},
      {u"2023/0/24", 0, kEntryDate, true, 8, {2023, 5, 24}},
      {u"月曜日", 0, kEntryDate, true, 2, {2024, 5, 13}},
      {u"日曜日", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"土曜日", 0, kEntryDate, true, 2, {2024, 5, 18}},
      {u"3日前の月曜日", 0, kEntryDate, true, 6, {2024, 5, 13}},
      {u"3日前の話", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"5月3日6月4日", 0, kEntryDate, true, 3, {2024, 5, 3}},
      {u"2024年5月3日の5月4日", 0, kEntryDate, true, 8, {2024, 5, 3}},
      {u"5月3日の3日後", 0, kEntryDate, true, 7, {2024, 5, 6}},
      {u"3日前の99日", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"1ヶ月後", 0, {2024, 1, 31}, false, -1, {}},
      {u"1年後", 0, {2024, 2, 29}, false, -1, {}},
      {u"5月32日", 0, kEntryDate, false, -1, {}},
      {u"2月30日", 0, kEntryDate, false, -1, {}},
      {u"13月1日", 0, kEntryDate, false, -1, {}},
      {u"13月1日", 1, kEntryDate, true, 4, {2024, 3, 1}},
      {u"2月30日", 2, kEntryDate, true, 4, {2024, 5, 30}},
      {u"<b>3</b>日<i>前</i>", 0, kEntryDate, true, 12, {2024, 5, 12}},
      {u"<br>3日前", 0, kEntryDate, false, -1, {}},
      {u"3日前の<br>月曜日", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"の3日前", 0, kEntryDate, false, -1, {}},
      {u"3日前のの月曜日", 0, kEntryDate, true, 2, {2024, 5, 12}},
      {u"3日前", 3, kEntryDate, false, -1, {}},
      {u"3日前", -1, kEntryDate, false, -1, {}},
      {u"", 0, kEntryDate, false, -1, {}},
      // Year 1 minus a year leaves the valid dates of an absolute expression
      // but not the calendar of relative ones.
      {u"1年前", 0, {1, 5, 15}, true, 2, {0, 5, 15}},
      {u"20000年後", 0, kEntryDate, true, 6, {22024, 5, 15}},
      {u"40000年後", 0, kEntryDate, false, -1, {}},
      {u"2147483647日後", 0, kEntryDate, false, -1, {}},
  };
  for (const FindCase& c : cases) Check(c, Empty());
}

TEST(FindDatesTest, PageVocabulary) {
  // Half-width ｱｼﾀ is not found, while hiragana and katakana are. 明日 and 3日後 combine in either
  // order to 05-19. 来月 from January 31 fails instead of clamping, and 閏日 needs a leap year. 海の日
  // resolves in the running year: 07-15 in 2024, 07-21 in 2025, and nothing in 2002.
  const FindCase cases[] = {
      {u"あした", 0, kEntryDate, true, 2, {2024, 5, 16}},
      {u"アシタ", 0, kEntryDate, true, 2, {2024, 5, 16}},
      {u"ｱｼﾀ", 0, kEntryDate, false, -1, {}},
      {u"明日の3日後", 0, kEntryDate, true, 5, {2024, 5, 19}},
      {u"3日後の明日", 0, kEntryDate, true, 5, {2024, 5, 19}},
      // A second relative keyword without の is rejected and changes nothing.
      {u"明日明日", 0, kEntryDate, true, 1, {2024, 5, 16}},
      {u"来年", 0, kEntryDate, true, 1, {2025, 5, 15}},
      {u"来月", 0, {2024, 1, 31}, false, -1, {}},
      {u"来月", 0, kEntryDate, true, 1, {2024, 6, 15}},
      {u"元旦", 0, kEntryDate, true, 1, {2024, 1, 1}},
      {u"来年の元旦", 0, kEntryDate, true, 4, {2025, 1, 1}},
      {u"元旦の5月3日", 0, kEntryDate, true, 1, {2024, 1, 1}},
      {u"クリスマス", 0, kEntryDate, true, 4, {2024, 12, 25}},
      {u"くりすます", 0, kEntryDate, true, 4, {2024, 12, 25}},
      {u"閏日", 0, {2023, 5, 1}, false, -1, {}},
      {u"閏日", 0, kEntryDate, true, 1, {2024, 2, 29}},
      {u"海の日", 0, kEntryDate, true, 2, {2024, 7, 15}},
      {u"来年の海の日", 0, kEntryDate, true, 5, {2025, 7, 21}},
      {u"海の日", 0, {2002, 1, 1}, false, -1, {}},
      {u"春分の日", 0, kEntryDate, true, 3, {2024, 3, 20}},
      {u"春分の日の3日後", 0, kEntryDate, true, 7, {2024, 3, 23}},
      {u"休みの日", 0, kEntryDate, false, -1, {}},
      // An invalid day lets the next rule with the same form try.
      {u"変な日", 0, kEntryDate, true, 2, {2024, 3, 3}},
      // An anniversary after an absolute expression stops the chain.
      {u"5月3日の海の日", 0, kEntryDate, true, 3, {2024, 5, 3}},
  };
  for (const FindCase& c : cases) Check(c, PageVocabulary());
}

TEST(FindDatesTest, FormsAndRecordsPairedOnlyWhereBothExist) {
  const Vocabulary& full = PageVocabulary();
  // One form paired with no records gives a pair count of zero, so 明日 is not found. With the full
  // records, the single form pairs with the first record, tomorrow.
  const std::vector<KeywordList> one_form(full.relative_forms.begin(),
                                          full.relative_forms.begin() + 1);
  const std::vector<RelativeDateKeyword> no_records;
  const std::vector<KeywordList> no_forms;
  const CharList text = SplitIntoChars(u"明日");
  const FoundDate unpaired =
      FindDates(text, 0, kEntryDate, {one_form, no_records, no_forms, full.anniversaries});
  EXPECT_FALSE(unpaired.found);
  const FoundDate paired =
      FindDates(text, 0, kEntryDate, {one_form, full.relative, no_forms, full.anniversaries});
  EXPECT_TRUE(paired.found);
  EXPECT_EQ(paired.date, (CivilDate{2024, 5, 16}));
}

TEST(FindDatesTest, MegabyteWithoutDates) {
  // With only の the chain stops at once, because の cannot open a chain. With only 9s the number
  // overflows at the tenth digit, so neither search reads far.
  CharList text(1u << 20, u"の");
  const FoundDate result = FindDates(text, 0, kEntryDate, PageVocabulary().view());
  EXPECT_FALSE(result.found);
  CharList digits(1u << 20, u"9");
  EXPECT_FALSE(FindDates(digits, 0, kEntryDate, Empty().view()).found);
}

}  // namespace
}  // namespace quorvane
