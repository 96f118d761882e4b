// Power cuts at any moment of a diary's life: while writing, checkpointing,
// recovering, changing or removing the key. A killed process keeps every
// write it made; a power cut keeps what was synced and, of the rest, any
// part in any order, torn at sectors (core/cipher/power_cut). After each cut
// the diary must open with exactly one key, pass integrity_check, hold one
// whole committed transaction no older than the engine promises for its
// journal mode and synchronous setting, and leave no page under a retired
// key and no clear copy beside it. Plain SQLite on the same disk model is
// the control: it must never fail, or the model is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cipher/power_cut/diary_checks.h"
#include "core/cipher/power_cut/diary_history.h"
#include "core/cipher/power_cut/power_cut_disk.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace power_cut;

constexpr char kFirst[] = "first password";
constexpr char kSecond[] = "second password";

struct Round {
  size_t cut = 0;
  Outage outage;
  std::string outage_name;
  // Cut the power again while the next open recovers what the first cut
  // left, drawing the second cut from `seed`.
  bool cut_recovery_too = false;
  uint64_t seed = 0;
};

std::string Describe(const HistoryScript& s) {
  return s.journal_mode + "/" + s.synchronous + (s.encrypted ? " diary" : " plain SQLite") +
         (s.cache_pages > 0 ? " cache " + std::to_string(s.cache_pages) : "");
}

// The name each file of the record had.
std::vector<std::string> FileNames(const Recording& record) {
  std::vector<std::string> names(record.first_contents.size());
  for (const auto& [name, file] : record.first_names) names[file] = name;
  for (const Change& c : record.changes) {
    if (c.kind == Change::kCreate) names[c.file] = c.name;
  }
  return names;
}

// The number of the file `name` stands for in the record, -1 if none.
int FileNamed(const Recording& record, const std::string& name) {
  const std::vector<std::string> names = FileNames(record);
  const auto it = std::find(names.begin(), names.end(), name);
  return it != names.end() ? static_cast<int>(it - names.begin()) : -1;
}

// One outage of each kind for every change unsynced at `cut` that
// `pick` chooses: that change alone lost, or torn either way.
std::vector<Round> EachLostOrTorn(const History& h, size_t cut,
                                  const std::function<bool(const Change&)>& pick) {
  std::vector<Round> rounds;
  for (size_t change : UnsyncedChanges(h.record, cut)) {
    if (!pick(h.record.changes[change])) continue;
    const std::string which = " change " + std::to_string(change);
    rounds.push_back({cut, AllButOneLanded(change), "lost" + which});
    if (h.record.changes[change].kind != Change::kWrite) continue;
    rounds.push_back({cut, OneTorn(change, true), "torn, first sector landed," + which});
    rounds.push_back({cut, OneTorn(change, false), "torn, first sector lost," + which});
  }
  return rounds;
}

bool AnyChange(const Change&) { return true; }

// A kill at every moment from `from` to `to`: every write made landed.
std::vector<Round> KilledAtEachMoment(size_t from, size_t to) {
  std::vector<Round> rounds;
  for (size_t cut = from; cut <= to; ++cut) rounds.push_back({cut, EverythingLanded(), "killed"});
  return rounds;
}

// Cuts drawn from `seed` over the whole history, of every kind.
std::vector<Round> RandomRounds(const History& h, int count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Round> rounds;
  const size_t changes = h.record.changes.size();
  for (int i = 0; i < count; ++i) {
    Round r;
    r.cut = 1 + random() % changes;
    r.seed = random();
    r.cut_recovery_too = random() % 3 == 0;
    const std::vector<size_t> unsynced = UnsyncedChanges(h.record, r.cut);
    const size_t one = unsynced.empty() ? 0 : unsynced[random() % unsynced.size()];
    switch (random() % 5) {
      case 0:
        r.outage = EverythingLanded();
        r.outage_name = "killed";
        break;
      case 1:
        r.outage = NothingUnsyncedLanded();
        r.outage_name = "nothing unsynced landed";
        break;
      case 2:
        r.outage = AllButOneLanded(one);
        r.outage_name = "change " + std::to_string(one) + " lost";
        break;
      case 3:
        r.outage = OneTorn(one, (r.seed & 1) != 0);
        r.outage_name = "change " + std::to_string(one) + " torn";
        break;
      default:
        r.outage = RandomOutage(r.seed);
        r.outage_name = "random outage " + std::to_string(r.seed);
        break;
    }
    rounds.push_back(std::move(r));
  }
  return rounds;
}

class PowerCutTest : public ::testing::Test {
 protected:
  std::string Fresh(const std::string& name) {
    const std::string path = folder_.File(name);
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }

  History Record(const HistoryScript& script) {
    History h = RunHistory(script, Fresh("history"));
    EXPECT_EQ("", h.failure) << Describe(script);
    return h;
  }

  // Plays every round and expects a sound diary after each.
  void ExpectSound(const History& h, const std::vector<Round>& rounds) {
    ASSERT_EQ("", h.failure);
    std::vector<std::string> failures;
    for (const Round& r : rounds) {
      const std::string failure = Play(h, r);
      if (!failure.empty()) failures.push_back(failure);
    }
    std::string shown;
    for (size_t i = 0; i < failures.size() && i < 6; ++i) shown += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << Describe(h.script) << ": " << failures.size() << " of "
                                  << rounds.size() << " rounds failed, of "
                                  << h.record.changes.size() << " changes recorded:" << shown;
  }

 private:
  std::string Play(const History& h, const Round& r) {
    const std::string where = "cut after change " + std::to_string(r.cut) + ", " + r.outage_name;
    const std::string image = Fresh("image");
    DiskAfterCut(h.record, r.cut, r.outage, image);
    const Allowed allowed = AllowedAfterCut(h, r.cut);
    const Verdict first = CheckDiary(h, image, Fresh("scratch"), allowed, r.cut);
    if (!first.failure.empty()) return where + ": " + first.failure;
    if (!r.cut_recovery_too || first.number < 0) return "";

    // The diary is opened again on what the cut left, and the power fails
    // during that recovery: it must come back as the first open found it.
    const Recording recovery = RecordRecovery(h, image, first.key);
    const size_t cut = r.seed % (recovery.changes.size() + 1);
    const std::string second_image = Fresh("image2");
    DiskAfterCut(recovery, cut, RandomOutage(r.seed), second_image);
    Allowed again;
    again.keys = {first.key};
    for (const auto* keys : {&allowed.keys, &allowed.others}) {
      for (const std::string& key : *keys) {
        if (key != first.key) again.others.push_back(key);
      }
    }
    again.lowest = again.highest = first.number;
    const Verdict second = CheckDiary(h, second_image, Fresh("scratch"), again, r.cut);
    if (second.failure.empty()) return "";
    return where + ", then cut during recovery after change " + std::to_string(cut) + " of " +
           std::to_string(recovery.changes.size()) + " (random outage " + std::to_string(r.seed) +
           "): " + second.failure;
  }

  testing_diary::TempFolder folder_{testing_diary::TempFolder::MemoryBacked()};
};

HistoryScript Script(const std::string& mode, const std::string& synchronous,
                     std::vector<Step> steps) {
  HistoryScript s;
  s.journal_mode = mode;
  s.synchronous = synchronous;
  s.steps = std::move(steps);
  return s;
}

std::vector<Step> Writes(int count) { return std::vector<Step>(count, Step{Step::kWrite, ""}); }

// The engine ends its log at a frame that did not land, and the diary
// with it. At NORMAL the log is not synced at each commit: after a
// checkpoint the next writer starts the log again over the old frames, and
// of those rewritten in place any may land and any not.
TEST_F(PowerCutTest, AWalFrameThatDidNotLandEndsTheLogThere) {
  std::vector<Step> steps = Writes(14);
  steps.push_back({Step::kCheckpoint, "PASSIVE"});
  for (const Step& step : Writes(10)) steps.push_back(step);
  const History h = Record(Script("wal", "NORMAL", steps));
  ExpectSound(h, EachLostOrTorn(h, h.steps.back().returned, AnyChange));
}

// A checkpoint that tore the file's page 1 leaves the log's page 1 in
// force; a new diary's first transaction that tore it leaves a journal
// that empties the file. The key is judged on the page the engine reads.
TEST_F(PowerCutTest, TheKeyIsJudgedOnThePageOneTheEngineWillRead) {
  for (const char* synchronous : {"FULL", "EXTRA"}) {
    std::vector<Step> steps = Writes(5);
    steps.push_back({Step::kCheckpoint, "PASSIVE"});
    const History h = Record(Script("wal", synchronous, steps));
    const int diary = FileNamed(h.record, kDiaryName);
    std::vector<Round> rounds;
    for (size_t cut = h.steps.back().began; cut <= h.steps.back().returned; ++cut) {
      for (Round& r : EachLostOrTorn(h, cut, [&](const Change& c) {
             return c.kind == Change::kWrite && c.file == diary && c.offset == 0;
           })) {
        if (r.outage_name.starts_with("torn")) rounds.push_back(std::move(r));
      }
    }
    ASSERT_FALSE(rounds.empty());
    ExpectSound(h, rounds);
  }

  HistoryScript fresh = Script("delete", "FULL", Writes(1));
  fresh.fresh = true;
  const History h = Record(fresh);
  const int diary = FileNamed(h.record, kDiaryName);
  std::vector<Round> rounds;
  for (size_t cut = 1; cut <= h.commits[0].span.returned; ++cut) {
    for (Round& r : EachLostOrTorn(h, cut, [&](const Change& c) {
           return c.kind == Change::kWrite && c.file == diary && c.offset == 0;
         })) {
      rounds.push_back(std::move(r));
    }
  }
  ASSERT_FALSE(rounds.empty());
  ExpectSound(h, rounds);
}

// A new key rebuilds the file, which then shrinks; the pages past its new
// end are under the old key until the truncation is durable.
TEST_F(PowerCutTest, NoPageUnderTheOldKeyOutlivesANewKey) {
  for (const char* mode : {"truncate", "delete", "persist", "wal"}) {
    const History h = Record(Script(mode, "EXTRA",
                                    {{Step::kBigWrite, ""},
                                     {Step::kWrite, ""},
                                     {Step::kPrune, ""},
                                     {Step::kNewKey, kSecond},
                                     {Step::kWrite, ""}}));
    const Span rekey = h.key_changes.at(0).span;
    std::vector<Round> rounds = KilledAtEachMoment(rekey.began + 1, rekey.returned + 1);
    for (Round& r : EachLostOrTorn(h, rekey.returned, AnyChange)) {
      if (!r.outage_name.starts_with("torn")) rounds.push_back(std::move(r));
    }
    rounds.push_back({rekey.returned, NothingUnsyncedLanded(), "nothing unsynced landed"});
    ExpectSound(h, rounds);
  }
}

// Removing the key at any moment leaves no clear copy of the diary beside
// it once it is next opened.
TEST_F(PowerCutTest, RemovingTheKeyLeavesNoClearCopy) {
  for (const char* mode : {"delete", "wal"}) {
    const History h =
        Record(Script(mode, "FULL", {{Step::kWrite, ""}, {Step::kNewKey, ""}, {Step::kWrite, ""}}));
    const Span removal = h.key_changes.at(0).span;
    ExpectSound(h, KilledAtEachMoment(removal.began + 1, removal.returned));
  }
}

// At NORMAL the journal is synced once, after its header: a cut before
// that sync can leave the header and a record torn, where a persisted
// journal is rewritten in place. A record that does not authenticate ends
// the playback as the engine's checksum would, for a transaction and for
// a new key alike.
TEST_F(PowerCutTest, ATornJournalRecordEndsThePlayback) {
  for (const bool new_key : {false, true}) {
    HistoryScript script = Script("persist", "NORMAL", {{Step::kBigWrite, ""}, {Step::kWrite, ""}});
    script.steps.push_back(new_key ? Step{Step::kNewKey, kSecond} : Step{Step::kBigWrite, ""});
    const History h = Record(script);
    const Span span = h.steps.back();
    const std::vector<std::string> names = FileNames(h.record);
    // The moment before a journal's first sync in the last step: its header
    // and records are written, none of them durable.
    size_t cut = span.began;
    while (cut < span.returned && !(h.record.changes[cut].kind == Change::kSync &&
                                    names[h.record.changes[cut].file].ends_with("journal"))) {
      ++cut;
    }
    ASSERT_LT(cut, span.returned);
    const int journal = h.record.changes[cut].file;
    std::vector<Round> rounds = EachLostOrTorn(
        h, cut, [&](const Change& c) { return c.kind == Change::kWrite && c.file == journal; });
    ASSERT_FALSE(rounds.empty());
    ExpectSound(h, rounds);
  }
}

// Two journals lie side by side when the removal of one did not land and
// the making of the other did. Only where both would be played back is
// there no telling which one belongs to the diary.
TEST_F(PowerCutTest, TwoJournalsAreRefusedOnlyWhenBothAreHot) {
  for (const char* first_key : {kFirst, ""}) {
    HistoryScript script = Script("delete", "FULL", {{Step::kWrite, ""}, {Step::kBigWrite, ""}});
    script.first_key = first_key;
    script.cache_pages = 8;
    const History h = Record(script);
    const bool encrypted = *first_key != 0;
    const std::string hot_name =
        std::string(kDiaryName) + (encrypted ? "-cipherjournal" : "-journal");
    const std::string other_name =
        std::string(kDiaryName) + (encrypted ? "-journal" : "-cipherjournal");
    // A kill once the big transaction has begun writing the diary: its
    // journal is hot.
    const int diary = FileNamed(h.record, kDiaryName);
    size_t cut = h.steps.back().began;
    while (!(h.record.changes[cut].kind == Change::kWrite && h.record.changes[cut].file == diary)) {
      ++cut;
    }
    ++cut;
    for (const std::vector<uint8_t>& other :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(512, 0)}) {
      SCOPED_TRACE(std::string(first_key) + ", beside a journal of " +
                   std::to_string(other.size()) + " zero bytes");
      const std::string image = Fresh("journals");
      DiskAfterCut(h.record, cut, EverythingLanded(), image);
      ASSERT_TRUE(fs::exists(image + "/" + hot_name));
      testing_diary::WriteFile(image + "/" + other_name, other);
      const Verdict v = CheckDiary(h, image, Fresh("scratch"), AllowedAfterCut(h, cut), cut);
      EXPECT_EQ("", v.failure);
      EXPECT_EQ(h.commits[1].number, v.number) << "the big transaction is rolled back";
    }
    // Both hot: refused, both kept.
    const std::string image = Fresh("journals");
    DiskAfterCut(h.record, cut, EverythingLanded(), image);
    fs::copy_file(image + "/" + hot_name, image + "/" + other_name);
    int rc = -1;
    sqlite3* db = testing_diary::OpenDiary(image + "/" + kDiaryName, first_key, &rc, false);
    EXPECT_NE("ok", testing_diary::Query(db, "PRAGMA integrity_check")) << first_key;
    sqlite3_close_v2(db);
    EXPECT_TRUE(fs::exists(image + "/" + hot_name) && fs::exists(image + "/" + other_name));
  }
}

// Every journal mode at every synchronous setting, the page cache small
// enough that transactions spill: cuts at random moments of a history of
// writes, checkpoints and a key change (a VACUUM for plain SQLite), some
// followed by a second cut while the diary recovers.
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
