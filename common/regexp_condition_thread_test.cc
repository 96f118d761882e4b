/*
 * Checks that one RegexpCondition shared by six threads gives, for every text, the same answer as
 * a TRE matcher compiled alone with extended syntax and the pattern's case flag. The texts come
 * from a fixed-seed generator and are made of pieces of the patterns, so both answers occur and
 * every run sees the same texts. Each thread walks all texts from its own starting offset, so the
 * threads call the same condition with different texts during its first use.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/regex_matcher.h"
#include "common/regexp_condition.h"

namespace quorvane {
namespace {

// SQLite may call one condition from several threads at once, the first
// calls racing to compile the faster matchers: every answer is TRE's.
TEST(RegexpConditionThreadTest, ThreadsSharingAConditionAnswerAsTre) {
  struct Pattern {
    const char* text;
    bool ignore_case;
  };
  const Pattern kPatterns[] = {{"(公園|駅前).*(散歩|コーヒー)", false},
                               {"Tom と[0-9]+時に", false},
                               {"visual studio|the report を書", true},
                               {"it was good\\. *$", true}};
  const char* const kPieces[] = {"公園", "駅前", "散歩",          "コーヒー",        "Tom と",
                                 "12",   "時に", "Visual Studio", "THE REPORT を書", "It was good.",
                                 " ",    "\n"};
  std::mt19937 random(99);
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    // Zero to five pieces per text, so the empty text is among the cases.
    const int length = static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k) text += kPieces[random() % std::size(kPieces)];
    texts.push_back(text);
  }
  for (const Pattern& pattern : kPatterns) {
    RegexMatcher tre;
    ASSERT_TRUE(
        tre.Compile(pattern.text, kRegexExtended | (pattern.ignore_case ? kRegexIgnoreCase : 0)));
    // Filled before any thread starts, so the condition is the only object the threads share while
    // they run.
    std::vector<char> expected;
    for (const std::string& text : texts) expected.push_back(tre.Matches(text.c_str()));
    const RegexpCondition condition(pattern.text, pattern.ignore_case);
    constexpr int kThreads = 6;
    // One count per thread, each written only by its own thread, so no counter is shared.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          // Offsets 97 apart: thread 2 starts at text 194 and wraps past 1999 back to 0, so each
          // thread still visits every index exactly once.
          const std::size_t k = (i + static_cast<std::size_t>(t) * 97) % texts.size();
          if (condition.Matches(texts[k]) != static_cast<bool>(expected[k])) ++wrong[t];
        }
      });
    }
    // Joining first makes every count final before it is read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << pattern.text << " thread " << t;
  }
}

}  // namespace
}  // namespace quorvane
