// Power cuts at the moments where a diary was once lost or left readable:
// a WAL frame that did not land, page 1 torn where the log or a journal
// holds the one the engine reads, a key change whose old pages outlived it,
// a key removal that left a clear copy, a torn journal record, and two
// journals side by side. A killed process keeps every write it made; a
// power cut keeps what was synced and, of the rest, what the disk model of
// core/cipher/power_cut allows. After each cut the diary must open with
// exactly one key, pass integrity_check, hold one whole committed
// transaction no older than the engine promises, and leave no page under a
// retired key and no clear copy beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cipher/power_cut/diary_checks.h"
#include "core/cipher/test_power_cut.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace testing_power_cut;

bool AnyChange(const Change&) { return true; }

// The engine ends its log at a frame that did not land, and the diary
// with it. At NORMAL the log is not synced at each commit: after a
// checkpoint the next writer starts the log again over the old frames, and
// of those rewritten in place any may land and any not.
TEST_F(PowerCutTest, AWalFrameThatDidNotLandEndsTheLogThere) {
  std::vector<Step> steps = Writes(14);
  steps.push_back({Step::kCheckpoint, "PASSIVE"});
  for (const Step& step : Writes(10)) steps.push_back(step);
  const History h = Record(Script("wal", "NORMAL", steps));
  ExpectSound(h, EachLostOrTorn(h, h.steps.back().returned, PageImage));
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
    std::vector<Round> rounds =
        EachLostOrTorn(h, cut, [&](const Change& c) { return PageImage(c) && c.file == journal; });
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

}  // namespace
}  // namespace quorvane
