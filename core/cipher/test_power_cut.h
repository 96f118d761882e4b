// The fixture of the power-cut tests: histories recorded in a private
// folder, and rounds played against them with every failure reported.
#ifndef VELMORA_CORE_CIPHER_TEST_POWER_CUT_H_
#define VELMORA_CORE_CIPHER_TEST_POWER_CUT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cipher/power_cut/cut_rounds.h"
#include "core/cipher/power_cut/diary_history.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane::testing_power_cut {

using namespace power_cut;

inline constexpr char kFirst[] = "first password";
inline constexpr char kSecond[] = "second password";

// Builds a HistoryScript from the journal mode and synchronous setting, both passed as text, and
// moves the steps in.
inline HistoryScript Script(const std::string& mode, const std::string& synchronous,
                            std::vector<Step> steps) {
  HistoryScript s;
  s.journal_mode = mode;
  s.synchronous = synchronous;
  s.steps = std::move(steps);
  return s;
}

// `count` identical write steps, each with an empty argument.
inline std::vector<Step> Writes(int count) {
  return std::vector<Step>(count, Step{Step::kWrite, ""});
}

class PowerCutTest : public ::testing::Test {
 protected:
  // Wipes whatever an earlier call left under `name` and recreates it empty; because every round
  // reuses "round", each round starts without the files of the round before.
  std::string Fresh(const std::string& name) {
    const std::string path = folder_.File(name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }

  // The failure is a non-fatal expectation, so the history is still returned; ExpectSound then
  // stops on it.
  History Record(const HistoryScript& script) {
    History h = RunHistory(script, Fresh("history"));
    EXPECT_EQ("", h.failure) << Describe(script);
    return h;
  }

  // Plays every round and expects a sound diary after each.
  void ExpectSound(const History& h, const std::vector<Round>& rounds) {
    // A fatal assertion: rounds played against a failed recording would only add noise, so the
    // method returns here.
    ASSERT_EQ("", h.failure);
    std::vector<std::string> failures;
    for (const Round& r : rounds) {
      const std::string failure = PlayRound(h, r, Fresh("round"));
      if (!failure.empty()) failures.push_back(failure);
    }
    std::string shown;
    // The message shows at most six failures, while the count covers all of them; for example, 40
    // failures give six lines and "40 of N rounds failed".
    for (size_t i = 0; i < failures.size() && i < 6; ++i) shown += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << Describe(h.script) << ": " << failures.size() << " of "
                                  << rounds.size() << " rounds failed, of "
                                  << h.record.changes.size() << " changes recorded:" << shown;
  }

 private:
  // One memory-backed temporary folder per fixture instance, holding the "history" and "round"
  // directories.
  testing_diary::TempFolder folder_{testing_diary::TempFolder::MemoryBacked()};
};

}  // namespace quorvane::testing_power_cut

#endif  // VELMORA_CORE_CIPHER_TEST_POWER_CUT_H_
