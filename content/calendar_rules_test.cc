/*
 * Exercises the JSON readers on well-formed and malformed records, and the per-core storage. The
 * readers must pass over non-objects and wrongly typed members, and keep numbers only when they
 * are 32-bit integers. The core functions must keep one rules object per AppCore; setters append
 * and clears empty the lists.
 */
#include "content/calendar_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/char_list.h"
#include "core/app_core.h"

namespace quorvane {
namespace {

using nlohmann::json;

TEST(ReadRelativeDateKeywordsTest, RecordsAsTheyAreGiven) {
  const auto keywords = ReadRelativeDateKeywords(json::parse(R"([
    {"name": "tomorrow", "keyword": ["あした", "明日"], "offset": "relative", "day": 1},
    {"name": "odd", "keyword": "明日", "day": 1.5, "month": "1", "year": 2.0},
    {"keyword": ["", 3, "ｶﾞ"], "year": 2147483648, "month": -2147483648, "day": true},
    "not an object", 7, null
  ])"));
  // Only three of the six elements are objects; the string, 7 and null are skipped.
  ASSERT_EQ(keywords.size(), 3u);

  const RelativeDateKeyword& tomorrow = keywords[0];
  EXPECT_EQ(tomorrow.name, u"tomorrow");
  // The expected forms are normalised: あした is stored as アシタ.
  EXPECT_EQ(tomorrow.forms, (KeywordList{SplitIntoChars(u"アシタ"), SplitIntoChars(u"明日")}));
  EXPECT_EQ(tomorrow.offset, u"relative");
  EXPECT_FALSE(tomorrow.has_year);
  EXPECT_FALSE(tomorrow.has_month);
  EXPECT_TRUE(tomorrow.has_day);
  EXPECT_EQ(tomorrow.day, 1);

  const RelativeDateKeyword& odd = keywords[1];
  // The keyword here is a plain string, not an array. The day 1.5 is not whole and the month "1"
  // is a string, so neither is kept.
  EXPECT_TRUE(odd.forms.empty());  // a single string is no list of forms
  EXPECT_FALSE(odd.has_day);
  EXPECT_FALSE(odd.has_month);
  EXPECT_TRUE(odd.has_year);  // a whole script number is an integer
  EXPECT_EQ(odd.year, 2);
  EXPECT_TRUE(odd.offset.empty());

  const RelativeDateKeyword& edges = keywords[2];
  EXPECT_TRUE(edges.name.empty());
  // The empty string becomes an empty keyword, and 3 is skipped. Half-width ｶﾞ is expected as カ
  // plus a separate sound mark.
  EXPECT_EQ(edges.forms, (KeywordList{CharList{}, CharList{u"カ", u"\u309B"}}));
  // 2147483648 is one past the 32-bit maximum, so it is absent, while exactly the minimum is kept.
  // true is not a number.
  EXPECT_FALSE(edges.has_year);
  EXPECT_TRUE(edges.has_month);
  EXPECT_EQ(edges.month, -2147483648LL);
  EXPECT_FALSE(edges.has_day);

  // A top-level object instead of an array yields nothing.
  EXPECT_TRUE(ReadRelativeDateKeywords(json::parse(R"({"name": "x"})")).empty());
}

TEST(ReadAnniversaryRulesTest, RulesAndEnactments) {
  const auto rules = ReadAnniversaryRules(json::parse(R"([
    {"name": "marine", "available": true, "keyword": ["海の日"],
     "enactment": [{"start": 2003, "end": 2019, "month": 7, "nth": 3, "week": 1},
                   "x", {"type": "vernal-equinox-day", "day": 40, "week": 9}]},
    {"name": "numeric", "available": 1},
    {"name": "no-flag", "enactment": {"month": 1}}
  ])"));
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_TRUE(rules[0].available);
  // The "x" among the enactments is skipped, leaving two.
  ASSERT_EQ(rules[0].enactments.size(), 2u);
  const AnniversaryEnactment& first = rules[0].enactments[0];
  EXPECT_TRUE(first.has_start && first.has_end && first.has_month && first.has_nth &&
              first.has_week);
  EXPECT_FALSE(first.has_day);
  EXPECT_EQ(first.start, 2003);
  EXPECT_EQ(first.end, 2019);
  EXPECT_EQ(first.month, 7);
  EXPECT_EQ(first.nth, 3);
  EXPECT_EQ(first.week, 1);
  const AnniversaryEnactment& second = rules[0].enactments[1];
  EXPECT_EQ(second.type, u"vernal-equinox-day");
  EXPECT_EQ(second.day, 40);  // stored without range tests
  EXPECT_EQ(second.week, 9);
  // A numeric 1 is not a boolean, so the rule stays unavailable.
  EXPECT_FALSE(rules[1].available);
  EXPECT_FALSE(rules[2].available);
  // An enactment given as a single object rather than an array is ignored.
  EXPECT_TRUE(rules[2].enactments.empty());
}

TEST(CalendarRulesInCoreTest, ClearAndSetReplaceTheContextsLists) {
  AppCore core;
  EntryCalendarRules& rules = GetEntryCalendarRules(core);
  // A second call must return the object the core already holds.
  EXPECT_EQ(&rules, &GetEntryCalendarRules(core));
  EXPECT_EQ(core.GetCalendarRules(), &rules);

  const json relative = json::parse(R"([{"name": "a", "keyword": ["明日"]},
                                        {"name": "b", "keyword": ["来年"]}])");
  ClearRelativeDateKeywords(core);
  SetRelativeDateKeywords(core, relative);
  ASSERT_EQ(rules.relative_date_keywords.size(), 2u);
  ClearRelativeDateKeywords(core);
  // Clearing and then setting an empty array leaves the list empty.
  SetRelativeDateKeywords(core, json::array());
  EXPECT_TRUE(rules.relative_date_keywords.empty());

  const json anniversaries = json::parse(R"([{"name": "x", "available": true}])");
  SetAnniversaryRules(core, anniversaries);
  SetAnniversaryRules(core, anniversaries);
  EXPECT_EQ(rules.anniversary_rules.size(), 2u);  // the setter appends
  ClearAnniversaryRules(core);
  EXPECT_TRUE(rules.anniversary_rules.empty());

  EXPECT_EQ(FormsOf(ReadRelativeDateKeywords(relative)),
            (std::vector<KeywordList>{{SplitIntoChars(u"明日")}, {SplitIntoChars(u"来年")}}));
}

// Another page context keeps its own vocabulary.
TEST(CalendarRulesInCoreTest, EachCoreHasItsOwnRules) {
  AppCore first;
  AppCore second;
  // A record with only a name is still kept. Setting it on `first` installs rules there alone.
  SetRelativeDateKeywords(first, json::parse(R"([{"name": "a"}])"));
  EXPECT_EQ(GetEntryCalendarRules(first).relative_date_keywords.size(), 1u);
  EXPECT_TRUE(GetEntryCalendarRules(second).relative_date_keywords.empty());
}

}  // namespace
}  // namespace quorvane
