/*
 * Tests UserProfileTask end to end. Each test builds a new diary from Entry rows, runs the task
 * synchronously with a fixed local time and compares keys of the returned tree. Covered are the
 * full empty tree, the statuses, gaps between writing days, counts by hour, month and weekday,
 * lines and lengths, character classes, file references, hashtags, embedded files, properties,
 * emoji and noun compounds. The last test calls the statistic functions directly, through a
 * ProfileScope whose stop test it controls, to check how each one stops.
 */
#include "analysis/user_profile_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/profile_content_statistics.h"
#include "analysis/profile_date_statistics.h"
#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Json = ValueTree;
using Text = std::optional<std::string>;  // nothing is NULL

// One entry; the columns left out are NULL.
struct Entry {
  // The fields follow the INSERT's column order, so a short brace list such as {date, text, html}
  // fills them by position.
  Text date;
  Text text;
  Text html = std::nullopt;
  Text image = std::nullopt;
  Text attach = std::nullopt;
  Text property = std::nullopt;
  Text svg = std::nullopt;
};

// An absent value becomes SQL NULL, not an empty string. The tests tell the two apart: a NULL text
// has 0 lines, while "" has 1.
SqlBindValue Bind(const Text& value) {
  return value ? SqlBindValue(*value) : SqlBindValue(nullptr);
}

// Builds one parameterised INSERT per entry, in the order the entries are given.
std::vector<SqlStatementObject> Rows(const std::vector<Entry>& entries) {
  std::vector<SqlStatementObject> rows;
  for (const Entry& e : entries) {
    rows.push_back(
        {"INSERT INTO logs(date, text, html, image, attach, property, svg) "
         "VALUES(?, ?, ?, ?, ?, ?, ?);",
         {Bind(e.date), Bind(e.text), Bind(e.html), Bind(e.image), Bind(e.attach), Bind(e.property),
          Bind(e.svg)}});
  }
  return rows;
}

// A fixed "now" keeps mostLongestBlank independent of the clock. It reaches the task through a
// lambda that replaces SystemLocalNow.
constexpr const char* kNow = "2024-01-06 12:00:00";

class UserProfileTaskTest : public ::testing::Test {
 protected:
  // Numbering the files d1.db, d2.db and so on lets one test open several diaries without their
  // names clashing.
  DataSource Diary(const std::vector<Entry>& entries) {
    return diaries_.CreateWithRows("d" + std::to_string(++diaries_made_) + ".db", Rows(entries));
  }

  // The profile of `diary`, or null; the status in *status.
  Json Profile(const DataSource& diary, std::vector<std::u16string> emoji = {},
               std::string now = kNow, std::int32_t* status = nullptr, std::string folder = {}) {
    // An empty folder falls back to the fixture's working dictionary. Passing a folder explicitly
    // lets a test point at a missing or broken one.
    UserProfileTask task({.path = diary.file,
                          .emoji = std::move(emoji),
                          .mecab_folder = folder.empty() ? diaries_.folder() : folder},
                         [now] { return now; });
    task.Run(&diaries_.core());
    if (status != nullptr) *status = task.status();
    TaskResult result;
    // FillResult is expected to succeed even when there is no tree, and hasJson must match whether
    // a tree came back. A missing tree is returned as a null Json, so callers check is_null().
    EXPECT_TRUE(task.FillResult(result));
    EXPECT_EQ(result.hasJson, result.json != nullptr);
    return result.json ? *result.json : Json();
  }

  testing::WordDiaries diaries_;
  int diaries_made_ = 0;
};

// Builds an array of n zeros, which is the empty value of the hour (24), month (12) and weekday
// (7) counts.
Json Zeros(int n) { return Json(std::vector<int>(static_cast<std::size_t>(n), 0)); }

TEST_F(UserProfileTaskTest, EmptyDiaryGivesEveryKeyAtItsEmptyValue) {
  std::int32_t status = -1;
  // The empty diary still gives status 0 and every key. lineMin is -1 here, whereas a statistic
  // stopped before reading rows gives 0 (see the stop test).
  const Json profile = Profile(Diary({}), {u"😀"}, kNow, &status);
  EXPECT_EQ(status, 0);
  const Json expected = {
      {"firstDiaryDate", ""},
      {"lastDiaryDate", ""},
      {"dateCount", 0},
      {"articleCount", 0},
      {"mostWrittenDate", ""},
      {"mostWrittenCount", 0},
      {"mostContinuousWritten", 0},
      {"mostLongestBlank", 0},
      {"articleCountByHour", Zeros(24)},
      {"articleCountByMonth", Zeros(12)},
      {"articleCountByWeek", Zeros(7)},
      {"averageArticleLength", 0},
      {"lineCount", 0},
      {"lineMin", -1},
      {"lineMinDate", ""},
      {"lineMax", 0},
      {"lineMaxDate", ""},
      {"shortestArticleLength", 0},
      {"shortestArticleDate", ""},
      {"longestArticleLength", 0},
      {"longestArticleDate", ""},
      {"imageTypeCount", 0},
      {"imageCount", 0},
      {"attachTypeCount", 0},
      {"attachCount", 0},
      {"svgCount", 0},
      {"highFrequencyWords", Json::array()},
      {"wordCount", 0},
      {"alphabetCount", 0},
      {"hiraganaCount", 0},
      {"katakanaCount", 0},
      {"kanjiCount", 0},
      {"tagCount", 0},
      {"highFrequencyTag", Json::array()},
      {"embedCount", 0},
      {"embedTypeCount", 0},
      {"propertyCount", 0},
      {"propertyTypeCount", 0},
      {"highFrequencyProperty", Json::array()},
      {"emojiCount", 0},
      {"emojiTypeCount", 0},
      {"highFrequencyEmoji", Json::array()},
      {"otherCount", 0},
  };
  // Checks the expectation's own size, so a key missing from it cannot go unnoticed; the equality
  // then checks every value.
  EXPECT_EQ(expected.size(), 43u);
  EXPECT_EQ(profile, expected);
}

TEST_F(UserProfileTaskTest, Failures) {
  const DataSource diary = Diary({{"2024-01-01 10:00:00", "x"}});
  std::int32_t status = -1;
  EXPECT_TRUE(Profile(diaries_.Closed(), {}, kNow, &status).is_null());
  // Status 2 is kProfileNotOpen, and no tree is made.
  EXPECT_EQ(status, 2);
  // No dictionary under the folder: nothing, and no failure reported.
  EXPECT_TRUE(Profile(diary, {}, kNow, &status, diaries_.folder() + "none/").is_null());
  EXPECT_EQ(status, 0);

  // Dictionary files that do not load: no tagger, so no words; the rest is
  // there.
  const std::string broken = diaries_.folder() + "broken/";
  // Every dictionary file exists but holds only "x", so the files are found yet fail to load.
  std::filesystem::create_directories(broken + "MeCab/etc");
  std::filesystem::create_directories(broken + "MeCab/dic/ipadic");
  for (const char* file :
       {"MeCab/etc/mecabrc", "MeCab/dic/ipadic/sys.dic", "MeCab/dic/ipadic/unk.dic",
        "MeCab/dic/ipadic/char.bin", "MeCab/dic/ipadic/matrix.bin", "MeCab/dic/ipadic/dicrc"}) {
    std::ofstream(broken + file) << "x";
  }
  const DataSource twice =
      Diary({{"2024-01-01 10:00:00", "東京大学"}, {"2024-01-02 10:00:00", "東京大学"}});
  Json profile = Profile(twice, {}, kNow, &status, broken);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(profile["highFrequencyWords"], Json::array());
  // Without a tagger the character classes are still counted: 東京大学 has 4 kanji, and it appears in
  // 2 entries, giving 8.
  EXPECT_EQ(profile["kanjiCount"], 8);
  // With the working dictionary, the same texts give one frequent word.
  EXPECT_EQ(Profile(twice)["highFrequencyWords"].size(), 1u);

  // A cancelled task reads nothing.
  UserProfileTask task({.path = diary.file, .emoji = {}, .mecab_folder = diaries_.folder()});
  // Cancelled before Run, so the task never reads the diary and profile() stays null.
  task.Cancel();
  task.Run(&diaries_.core());
  EXPECT_EQ(task.profile(), nullptr);
}

// Gaps are counted in calendar days, both between writing days and from the last writing day to
// the date of "now". The last case covers 28 Dec to 5 Apr: 4 + 31 + 29 (2024 is a leap year) + 31
// + 5 = 100 days.
TEST_F(UserProfileTaskTest, GapsBetweenWritingDaysAndToday) {
  const DataSource three_days = Diary(
      {{"2024-01-01 09:00:00", "a"}, {"2024-01-02 23:59:59", "b"}, {"2024-01-05 00:00:00", "c"}});
  const DataSource one_day = Diary({{"2023-12-27 08:00:00", "a"}});
  struct Case {
    const DataSource* diary;
    const char* now;
    int blank;
  } cases[] = {
      {&three_days, "2024-01-06 12:00:00", 2},  // the 3rd and the 4th
      {&three_days, "2024-01-10 00:00:00", 4},  // the 6th to the 9th
      {&three_days, "2024-01-05 23:00:00", 2},  // today is no gap
      {&one_day, "2024-01-06 00:00:00", 9},     // ten days after the entry
      // Across the spring daylight-saving change of zones that have one.
      {&one_day, "2024-04-06 00:00:00", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Profile(*c.diary, {}, c.now)["mostLongestBlank"], c.blank) << c.now;
  }
}

TEST_F(UserProfileTaskTest, DaysHoursAndRuns) {
  // The entries are out of order. One date is not a date at all, and one date is NULL.
  const Json profile = Profile(Diary({{"2024-03-02 23:30:00", "a"},
                                      {"2024-03-01 10:00:00", "b"},
                                      {"2024-03-02 08:00:00", "c"},
                                      {"2024-03-01 11:00:00", "d"},
                                      {"2024-03-02 09:15:00", "e"},
                                      {"no date", "f"},
                                      {std::nullopt, "g"}}));
  EXPECT_EQ(profile["firstDiaryDate"], "2024-03-01 10:00:00");
  EXPECT_EQ(profile["lastDiaryDate"], "no date");  // plain text order
  // The NULL date is left out of the count; "no date" is counted.
  EXPECT_EQ(profile["articleCount"], 6);           // the text that is no date counts
  EXPECT_EQ(profile["dateCount"], 2);
  // The 2nd of March has 3 entries and the 1st has 2.
  EXPECT_EQ(profile["mostWrittenDate"], "2024-03-02");
  EXPECT_EQ(profile["mostWrittenCount"], 3);
  EXPECT_EQ(profile["mostContinuousWritten"], 3);
  Json hours = Zeros(24);
  // The hours of the parsed entries are 23, 10, 8, 11 and 9, one entry each.
  hours[8] = hours[9] = hours[10] = hours[11] = hours[23] = 1;
  EXPECT_EQ(profile["articleCountByHour"], hours);
  Json months = Zeros(12);
  // Months are indexed from 0, so March is index 2; it holds the 5 dated entries.
  months[2] = 5;
  EXPECT_EQ(profile["articleCountByMonth"], months);
  Json weekdays = Zeros(7);
  // Weekdays are indexed from Sunday as 0.
  weekdays[5] = 2;  // Friday the 1st
  weekdays[6] = 3;  // Saturday the 2nd
  EXPECT_EQ(profile["articleCountByWeek"], weekdays);
}

TEST_F(UserProfileTaskTest, LinesAndLengths) {
  const Json profile = Profile(Diary({{"2024-01-01 00:00:00", "one\ntwo\nthree"},
                                      {"2024-01-02 00:00:00", ""},
                                      {"2024-01-03 00:00:00", std::nullopt},
                                      {"2024-01-04 00:00:00", "a\nb\nc"},
                                      // A man and a woman joined: two characters.
                                      {"2024-01-05 00:00:00", "\U0001F468\u200D\U0001F469"}}));
  // A non-NULL text has one line more than it has newlines, and NULL has none. "" is therefore 1
  // line, while the NULL entry gives lineMin 0.
  EXPECT_EQ(profile["lineCount"], 3 + 1 + 0 + 3 + 1);
  EXPECT_EQ(profile["lineMin"], 0);
  EXPECT_EQ(profile["lineMinDate"], "2024-01-03 00:00:00");
  EXPECT_EQ(profile["lineMax"], 3);
  EXPECT_EQ(profile["lineMaxDate"], "2024-01-01 00:00:00");  // the first of the tie
  EXPECT_EQ(profile["shortestArticleLength"], 0);
  EXPECT_EQ(profile["shortestArticleDate"], "2024-01-03 00:00:00");  // NULL sorts first
  EXPECT_EQ(profile["longestArticleLength"], 13);
  // The average uses integer division: 20 / 5 = 4.
  EXPECT_EQ(profile["averageArticleLength"], (13 + 0 + 0 + 5 + 2) / 5);
  EXPECT_EQ(profile["wordCount"], 13 + 5 + 2);
  // "onetwothree" has 11 letters and "a\nb\nc" has 3.
  EXPECT_EQ(profile["alphabetCount"], 11 + 3);
  // Four newlines, plus the 2 characters of the joined emoji, are of no class.
  EXPECT_EQ(profile["otherCount"], 2 + 2 + 2);

  EXPECT_EQ(Profile(Diary(
                {{"2024-01-01 00:00:00", "\U0001F468\u200D\U0001F469"}}))["longestArticleLength"],
            2);
}

TEST_F(UserProfileTaskTest, CharacterClasses) {
  const Json profile =
      Profile(Diary({{"2024-01-01 00:00:00", "abc"},
                     {"2024-01-02 00:00:00", "ａｂｃ"},
                     {"2024-01-03 00:00:00", "ひらがなカタカナ漢字ｶﾅ1 \n"},
                     {"2024-01-04 00:00:00", std::string("bad\xff\xfe") + "\xe3\x81"}}));
  EXPECT_EQ(profile["alphabetCount"], 3 + 3);
  EXPECT_EQ(profile["hiraganaCount"], 4);
  EXPECT_EQ(profile["katakanaCount"], 4);
  EXPECT_EQ(profile["kanjiCount"], 2);
  // Full-width letters, half-width kana, digits, white space and the
  // replaced bytes are of no class.
  EXPECT_EQ(profile["otherCount"], 3 + 5 + 3);
  // The third text is 4 + 4 + 2 + 2 + 3 = 15 characters. The fourth is "bad" plus 3 replaced
  // characters, which is 6.
  EXPECT_EQ(profile["wordCount"], 3 + 3 + 15 + 6);
}

TEST_F(UserProfileTaskTest, FileReferencesAndDrawings) {
  const Json profile = Profile(Diary({
      {"2024-01-01 00:00:00", "a", "", R"([{"guid":"I1"},{"guid":"I1"},{"name":"x"}])",
       R"([{"guid":"A1"},{"guid":"A1"}])", std::nullopt, ""},
      {"2024-01-02 00:00:00", "b", "", R"([{"guid":"I2"}])", "not json", std::nullopt, "<svg/>"},
      {"2024-01-03 00:00:00", "c", "", R"({"guid":"I3"})", R"([1, "A2", {"guid": 5}])"},
      {"2024-01-04 00:00:00", "d", "", std::string(300, '[') + std::string(300, ']')},
  }));
  // The 3 elements of the first list are counted whether or not they have a guid, and the second
  // list adds 1. A bare object and the 300-deep nesting add nothing, for a total of 4.
  EXPECT_EQ(profile["imageCount"], 4);
  // Only the guid strings I1 and I2 are distinct types; the element without a guid adds none.
  EXPECT_EQ(profile["imageTypeCount"], 2);
  // "not json" adds nothing. The list [1, "A2", {"guid": 5}] adds its 3 elements, but only A1 is a
  // string guid, hence one type.
  EXPECT_EQ(profile["attachCount"], 2 + 3);
  EXPECT_EQ(profile["attachTypeCount"], 1);
  // Non-NULL svg values are counted, "" included; the entries without an svg column value are
  // NULL.
  EXPECT_EQ(profile["svgCount"], 2);  // an empty drawing counts
}

TEST_F(UserProfileTaskTest, Hashtags) {
  struct Case {
    std::vector<Entry> entries;
    int total;
    Json top;
  } cases[] = {
      {{{"2024-01-01 00:00:00", "#Travel #travel #旅行"}},
       3,
       {{{"tagName", "#travel"}, {"count", 2}}, {{"tagName", "#旅行"}, {"count", 1}}}},
      {{{"2024-01-01 00:00:00", "x #tag1#tag2\ty"}},
       1,
       {{{"tagName", "#tag1#tag2"}, {"count", 1}}}},
      {{{"2024-01-01 00:00:00", "# alone #\n#ＴＡＧ\u3000a#b"}},
       2,
       {{{"tagName", "#ｔａｇ"}, {"count", 1}}, {{"tagName", "#b"}, {"count", 1}}}},
  };
  for (const Case& c : cases) {
    const Json profile = Profile(Diary(c.entries));
    EXPECT_EQ(profile["tagCount"], c.total) << *c.entries[0].text;
    EXPECT_EQ(profile["highFrequencyTag"], c.top) << *c.entries[0].text;
  }
}

TEST_F(UserProfileTaskTest, EmbeddedFiles) {
  const std::string g1 = R"(<div class="e" data-embed-file-guid="G1"></div>)";
  struct Case {
    std::string html;
    int elements;
    int distinct;
  };
  std::vector<Case> cases = {
      {g1 + g1 + R"(<div data-embed-file-guid="G2">x</div>)", 3, 2},
      {R"(<DIV Data-Embed-File-Guid = "G1" >)", 1, 1},
      // A single-quoted value ends at the next single quote: the next
      // element is an element of its own.
      {R"(<div data-embed-file-guid='G1'></div><div data-embed-file-guid="G2"></div>)", 2, 2},
      {R"(<div data-embed-file-guid=""></div><span data-embed-file-guid="G1">)", 0, 0},
      {R"(<divdata-embed-file-guid="G1"><div data-embed-file-guid="G1")", 0, 0},
      {R"(<div a="<" data-embed-file-guid="G1">)", 0, 0},
  };
  // Long elements and values are scanned without recursion.
  const std::string long_value(1 << 20, 'x');
  cases.push_back({"<div " + std::string(1 << 20, ' ') + "data-embed-file-guid=\"" + long_value +
                       "\" " + long_value + ">",
                   1, 1});
  for (const Case& c : cases) {
    const Json profile = Profile(Diary({{"2024-01-01 00:00:00", "t", c.html}}));
    EXPECT_EQ(profile["embedCount"], c.elements) << c.html;
    EXPECT_EQ(profile["embedTypeCount"], c.distinct) << c.html;
  }
}

TEST_F(UserProfileTaskTest, PropertyNamesKeepTheirCase) {
  const Json profile = Profile(Diary({
      {"2024-01-01 00:00:00", "a", "", std::nullopt, std::nullopt,
       R"([{"name":"Mood"},{"name":"mood"},{"value":"x"}])"},
      {"2024-01-02 00:00:00", "b", "", std::nullopt, std::nullopt,
       R"([{"name":"mood"},{"name":3}])"},
  }));
  // Only string names are counted: Mood, mood and mood. The element without a name and the numeric
  // name add nothing.
  EXPECT_EQ(profile["propertyCount"], 3);
  // Names are compared case-sensitively, so Mood and mood are two types, sorted by count.
  EXPECT_EQ(profile["propertyTypeCount"], 2);
  EXPECT_EQ(profile["highFrequencyProperty"], Json({{{"propertyName", "mood"}, {"count", 2}},
                                                    {{"propertyName", "Mood"}, {"count", 1}}}));
}

TEST_F(UserProfileTaskTest, EmojiCountOncePerEntry) {
  const std::u16string smile = u"😀";
  const std::u16string man = u"👨", woman = u"👩", girl = u"👧";
  const std::u16string family = man + u"\u200D" + woman + u"\u200D" + girl;
  const std::string smile8 = "😀", family8 = "👨\u200D👩\u200D👧";
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::u16string> emoji;
    int total;
    Json top;
  } cases[] = {
      {"three times in two entries",
       {smile8 + smile8 + smile8, "x" + smile8 + "y" + smile8 + smile8, "none"},
       {smile},
       2,
       {{{"emoji", "😀"}, {"count", 2}}}},
      // The family first: the man is its first character and counts, the
      // woman and the girl inside it are blocked.
      {"family before its members",
       {family8, "👩"},
       {man, woman, family, girl},
       2,
       {{{"emoji", family8}, {"count", 1}}, {{"emoji", "👨"}, {"count", 1}}}},
      // The woman met before the family goes on counting.
      {"members before the family",
       {"👩", family8, "👩👧"},
       {woman, family, girl},
       4,
       {{{"emoji", "👩"}, {"count", 3}}, {{"emoji", family8}, {"count", 1}}}},
      // A listed emoji twice counts twice.
      {"listed twice", {smile8}, {smile, smile}, 2, {{{"emoji", "😀"}, {"count", 2}}}},
  };
  for (const Case& c : cases) {
    std::vector<Entry> entries;
    for (const std::string& text : c.texts) entries.push_back({"2024-01-01 00:00:00", text});
    const Json profile = Profile(Diary(entries), c.emoji);
    EXPECT_EQ(profile["emojiCount"], c.total) << c.name;
    EXPECT_EQ(profile["emojiTypeCount"], c.top.size()) << c.name;
    EXPECT_EQ(profile["highFrequencyEmoji"], c.top) << c.name;
  }
  // The emoji found leave "otherCount" (which may go below zero).
  const Json profile = Profile(Diary({{"2024-01-01 00:00:00", smile8}}), {smile, smile, smile});
  // The one emoji character counts once as other and is taken away once for each of its three
  // listings: 1 - 3 = -2.
  EXPECT_EQ(profile["otherCount"], 1 - 3);
}

TEST_F(UserProfileTaskTest, FrequentNounCompounds) {
  // トキオ and ガクエン are the nouns 東京 and 大学 of the test dictionary.
  std::vector<Entry> entries = {{"2024-01-01 00:00:00", "トキオガクエンへ行く。"},
                                {"2024-01-02 00:00:00", "トキオガクエンの話"},
                                {"2024-01-03 00:00:00", "ヴィジュスタジとヴィジュスタジ"},
                                {"2024-01-04 00:00:00", "一度だけの特別長期休暇"}};
  // 東京, 大学 and 東京大学 twice each: the longest wins and takes the others
  // with it. Visual Studio is joined by a blank. Words met once never count.
  EXPECT_EQ(
      Profile(Diary(entries))["highFrequencyWords"],
      Json({{{"word", "Visual Studio"}, {"count", 2}}, {{"word", "東京大学"}, {"count", 2}}}));
  // More frequent beats longer: 東京 three times keeps 東京大学 out, 大学
  // does not overlap it.
  entries.push_back({"2024-01-05 00:00:00", "トキオ"});
  EXPECT_EQ(Profile(Diary(entries))["highFrequencyWords"],
            Json({{{"word", "東京"}, {"count", 3}},
                  {{"word", "Visual Studio"}, {"count", 2}},
                  {{"word", "大学"}, {"count", 2}}}));
  // A NULL text gives no words and an empty list.
  EXPECT_EQ(Profile(Diary({{"2024-01-01 00:00:00", std::nullopt}}))["highFrequencyWords"],
            Json::array());
}

// Each statistic asks the stop test first and gives its empty value; those
// that read rows stop after the row during which it turned true.
TEST_F(UserProfileTaskTest, StatisticsStopWhenCancelled) {
  const DataSource diary = Diary({{"2024-01-01 10:00:00", "a #x 😀"},
                                  {"2024-02-01 11:00:00", "b #x 😀"},
                                  {"2024-03-01 12:00:00", "c #x 😀"}});
  // The statistics are called directly on the diary's connection, outside any task.
  sqlite3* db = diaries_.core().GetDatabase(diary.file);
  ASSERT_NE(db, nullptr);
  // The stop test is true from the first question.
  const ProfileScope stopped{db, [] { return true; }};
  EXPECT_EQ(FirstDate(stopped), "");
  EXPECT_EQ(CountArticles(stopped), 0);
  EXPECT_EQ(LongestBlank(stopped, kNow), 0);
  EXPECT_TRUE(CountByMonth(stopped).empty());
  EXPECT_EQ(CountLines(stopped).fewest, 0u);  // "lineMin" 0, not -1
  EXPECT_EQ(CountCharacterClasses(stopped).all, 0u);
  EXPECT_EQ(CountTags(stopped).total, 0u);
  EXPECT_EQ(CountEmoji(stopped, {u"😀"}).total, 0u);

  // Asked once at the start, then after each row: true from the second row.
  int asked = 0;
  // The counter returns true on its third call. That call comes after the second row, so two rows
  // are read: January and February.
  const ProfileScope after_one_row{db, [&asked] { return ++asked > 2; }};
  const std::vector<std::uint64_t> months = CountByMonth(after_one_row);
  EXPECT_EQ(months, (std::vector<std::uint64_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Each statistic asks its own questions from the start, so the counter is reset before each one.
  asked = 0;
  EXPECT_EQ(CountTags(after_one_row).total, 2u);
  asked = 0;
  EXPECT_EQ(CountLines(after_one_row).total, 2u);
}

}  // namespace
}  // namespace quorvane
