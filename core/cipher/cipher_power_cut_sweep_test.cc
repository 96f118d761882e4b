// Every journal mode at every synchronous setting, the page cache small
// enough that transactions spill: power cuts at random moments of a
// history of writes, checkpoints and a key change (a VACUUM for plain
// SQLite), some followed by a second cut while the diary recovers. Plain
// SQLite on the same disk model is the control: it must come back whole
// too, or the model asks more of a disk than the engine does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "core/cipher/test_power_cut.h"

namespace quorvane {
namespace {

using namespace testing_power_cut;

struct Setting {
  const char* mode;
  const char* synchronous;
  uint64_t seed;
};

class PowerCutSweepTest : public PowerCutTest, public ::testing::WithParamInterface<Setting> {
 protected:
  HistoryScript SweepScript(bool encrypted) const {
    const Setting s = GetParam();
    HistoryScript script = Script(s.mode, s.synchronous,
                                  {{Step::kWrite, ""},
                                   {Step::kBigWrite, ""},
                                   {Step::kCheckpoint, "PASSIVE"},
                                   {Step::kWrite, ""},
                                   {Step::kPrune, ""},
                                   {Step::kNewKey, kSecond},
                                   {Step::kWrite, ""},
                                   {Step::kCheckpoint, "RESTART"},
                                   {Step::kWrite, ""}});
    script.encrypted = encrypted;
    script.cache_pages = 8;
    script.seed = s.seed;
    // The three ways of changing a key, spread over the settings.
    switch (script.seed % 3) {
      case 0:
        break;
      case 1:
        script.steps[5].argument = "";
        break;
      default:
        script.first_key = "";
        break;
    }
    return script;
  }
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.mode << "/" << s.synchronous; }

// The sweep's size and seeds: VELMORA_POWER_CUT_ROUNDS=N rounds per
// setting (30 by default), VELMORA_POWER_CUT_SEED=S another set of cuts.
int SweepRounds() {
  const char* given = std::getenv("VELMORA_POWER_CUT_ROUNDS");
  return given != nullptr ? std::atoi(given) : 30;
}
uint64_t SweepSeed(uint64_t setting) {
  const char* given = std::getenv("VELMORA_POWER_CUT_SEED");
  return setting + (given != nullptr ? std::strtoull(given, nullptr, 10) * 1000 : 0);
}

TEST_P(PowerCutSweepTest, PlainSqliteComesBackWhole) {
  const History h = Record(SweepScript(false));
  ExpectSound(h, RandomRounds(h, SweepRounds(), SweepSeed(h.script.seed)));
}

TEST_P(PowerCutSweepTest, TheDiaryComesBackWholeUnderOneKey) {
  const History h = Record(SweepScript(true));
  ExpectSound(h, RandomRounds(h, SweepRounds(), SweepSeed(100 + h.script.seed)));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PowerCutSweepTest,
    ::testing::Values(Setting{"wal", "NORMAL", 1}, Setting{"wal", "FULL", 2},
                      Setting{"wal", "EXTRA", 3}, Setting{"delete", "NORMAL", 4},
                      Setting{"delete", "FULL", 5}, Setting{"delete", "EXTRA", 6},
                      Setting{"truncate", "NORMAL", 7}, Setting{"truncate", "FULL", 8},
                      Setting{"truncate", "EXTRA", 9}, Setting{"persist", "NORMAL", 10},
                      Setting{"persist", "FULL", 11}, Setting{"persist", "EXTRA", 12}));

}  // namespace
}  // namespace quorvane
