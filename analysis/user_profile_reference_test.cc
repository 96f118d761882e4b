// The profile of a generated diary against a short independent reading of
// the same entries in python3 (analysis/testing/profile_reference.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "analysis/user_profile_task.h"
#include "common/shell_command_for_test.h"
#include "core/task_result.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using Json = ValueTree;

// A nullopt field becomes SQL NULL in the diary and JSON null in the reference input, so both
// readers see the same gaps.
struct GeneratedEntry {
  std::optional<std::string> date;
  std::optional<std::string> text;
};

// A few hundred entries: random days and times over five years (some days
// several times), Japanese, English, emoji sequences, hashtags, blank and
// line-break runs, and NULL texts and dates.
std::vector<GeneratedEntry> GenerateEntries(std::uint64_t seed, int count) {
  // The pieces mix full- and half-width forms, joined emoji (a ZWJ family, a variation selector, a
  // flag) and hashtag edge cases such as a bare # and #a#b.
  static const char* const kPieces[] = {
      "今日は",   "東京",    "大学",  "へ行った", "カタカナ", "ｶﾀｶﾅ",    "漢字",
      "ひらがな", "Hello",   "world", "ＡＢＣ",   "123",      "😀",       "👨\u200D👩\u200D👧",
      "👩",        "❤\uFE0F", "❤",     "🇯🇵",       "#Travel",  "#travel", "#旅行",
      "#ＴＡＧ",  "#a#b",    "#",     "。",       "、",       "!"};
  // The empty gap lets pieces run together, and doubled line breaks produce blank lines.
  static const char* const kGaps[] = {" ", " ", "", "\n", "\n\n", "\u3000", "\t"};
  // A fixed seed makes every run generate the same entries.
  std::mt19937_64 random(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<GeneratedEntry> entries;
  for (int i = 0; i < count; ++i) {
    GeneratedEntry entry;
    // pick(40) returns 0 for about one entry in forty, and that entry keeps no date and is stored
    // as NULL.
    if (pick(40) != 0) {
      char date[32];
      // Days stop at 28, so every month and day pair is a real date; pick(5) gives years 2019 to
      // 2023.
      snprintf(date, sizeof date, "%04zu-%02zu-%02zu %02zu:%02zu:%02zu", 2019 + pick(5),
               1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60));
      entry.date = date;
    }
    // About one text in twelve is NULL, and pick(14) may return 0, which gives an empty but
    // non-NULL text.
    if (pick(12) != 0) {
      std::string text;
      for (std::size_t n = pick(14); n > 0; --n) {
        text += kPieces[pick(std::size(kPieces))];
        text += kGaps[pick(std::size(kGaps))];
      }
      entry.text = text;
    }
    entries.push_back(entry);
  }
  return entries;
}

Json Nullable(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

TEST(UserProfileReferenceTest, GeneratedDiaryMatchesThePythonReading) {
  testing::WordDiaries diaries;
  // The same list goes to the task request and to the reference input, so both sides count the
  // same emoji; it holds the family sequence and each of its members.
  const std::vector<std::u16string> emoji = {u"😀",       u"👨", u"👩", u"👧", u"👨\u200D👩\u200D👧",
                                             u"❤\uFE0F", u"❤", u"🇯🇵"};
  // A fixed now, given to the task through its clock callback, keeps the time-dependent statistic
  // the same for both readers.
  const std::string now = "2024-06-30 18:00:00";

  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const std::vector<GeneratedEntry> entries = GenerateEntries(seed, 300);
    std::vector<SqlStatementObject> rows;
    Json input = {{"now", now}, {"emoji", Json::array()}, {"entries", Json::array()}};
    for (const std::u16string& e : emoji) input["emoji"].push_back(WideToUtf8(e));
    for (const GeneratedEntry& entry : entries) {
      // Only date and text are set, so every other column takes what the diary schema gives it.
      rows.push_back({"INSERT INTO logs(date, text) VALUES(?, ?);",
                      {entry.date ? SqlBindValue(*entry.date) : SqlBindValue(nullptr),
                       entry.text ? SqlBindValue(*entry.text) : SqlBindValue(nullptr)}});
      input["entries"].push_back({{"date", Nullable(entry.date)}, {"text", Nullable(entry.text)}});
    }
    const DataSource diary =
        diaries.CreateWithRows("generated" + std::to_string(seed) + ".db", rows);

    UserProfileTask task({.path = diary.file, .emoji = emoji, .mecab_folder = diaries.folder()},
                         [now] { return now; });
    task.Run(&diaries.core());
    ASSERT_NE(task.profile(), nullptr);
    const Json& profile = *task.profile();

    const std::string input_file = diaries.program().temp().WriteFile("input.json", input.dump());
    const std::string output_file = diaries.program().temp() / "output.json";
    ASSERT_EQ(
        RunShell("python3 " +
                 ShellQuote(testing::SourceFolder() + "/analysis/testing/profile_reference.py") +
                 " " + ShellQuote(input_file) + " " + ShellQuote(output_file)),
        0);
    std::ifstream output(output_file);
    const Json expected = Json::parse(output);
    // Requiring more than 20 keys stops a nearly empty reference object from passing trivially.
    ASSERT_GT(expected.size(), 20u);
    // Only keys that the reference writes are compared; profile keys it leaves out go unchecked.
    for (const auto& [key, value] : expected.items()) {
      EXPECT_EQ(profile[key], value) << key << " (seed " << seed << ")";
    }
    // The generator reaches what the statistics tell apart.
    EXPECT_GT(expected["tagCount"], 10);
    EXPECT_GT(expected["emojiTypeCount"], 4);
    // This expects some entry to give a fewest-line count of 0, as opposed to the -1 the profile
    // writes when no fewest count exists.
    EXPECT_EQ(expected["lineMin"], 0);
  }
}

}  // namespace
}  // namespace quorvane
