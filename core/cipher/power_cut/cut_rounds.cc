// Rounds of a power-cut test.
#include "core/cipher/power_cut/cut_rounds.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/cipher/power_cut/diary_checks.h"

namespace quorvane::power_cut {
namespace {

// Deletes whatever an earlier round left at work/name and makes it again empty, so each round's
// image and scratch folders start from nothing even though every round reuses the same names.
std::string Fresh(const std::string& work, const std::string& name) {
  const std::string path = work + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

// For example journal_mode "wal", synchronous "FULL", encrypted and cache_pages 50 give "wal/FULL
// diary cache 50"; with cache_pages 0 the cache part is left off.
std::string Describe(const HistoryScript& s) {
  return s.journal_mode + "/" + s.synchronous + (s.encrypted ? " diary" : " plain SQLite") +
         (s.cache_pages > 0 ? " cache " + std::to_string(s.cache_pages) : "");
}

// One slot per file of first_contents, named from first_names and then from each kCreate change in
// order, so a later create of the same number overwrites the name; every created file number must
// be below first_contents.size().
std::vector<std::string> FileNames(const Recording& record) {
  std::vector<std::string> names(record.first_contents.size());
  for (const auto& [name, file] : record.first_names) names[file] = name;
  for (const Change& c : record.changes) {
    if (c.kind == Change::kCreate) names[c.file] = c.name;
  }
  return names;
}

// When two numbers carry the same name, the lowest wins.
int FileNamed(const Recording& record, const std::string& name) {
  const std::vector<std::string> names = FileNames(record);
  const auto it = std::find(names.begin(), names.end(), name);
  return it != names.end() ? static_cast<int>(it - names.begin()) : -1;
}

// Each chosen unsynced change gives one round where only it is lost; a write gives two more where
// it is torn, with its first sector landed or lost, so a write yields three rounds and any other
// kind one.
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

bool PageImage(const Change& c) {
  return c.kind == Change::kWrite && c.data.size() >= static_cast<size_t>(kSectorSize);
}

// Both ends are included: from 3 to 5 gives three rounds, each with every write landed.
std::vector<Round> KilledAtEachMoment(size_t from, size_t to) {
  std::vector<Round> rounds;
  for (size_t cut = from; cut <= to; ++cut) rounds.push_back({cut, EverythingLanded(), "killed"});
  return rounds;
}

// The same history, count and seed always give the same rounds.
std::vector<Round> RandomRounds(const History& h, int count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Round> rounds;
  const size_t changes = h.record.changes.size();
  for (int i = 0; i < count; ++i) {
    Round r;
    // Cuts fall from 1 to the number of changes, so the history needs at least one change.
    r.cut = 1 + random() % changes;
    r.seed = random();
    // About one round in three also cuts during recovery.
    r.cut_recovery_too = random() % 3 == 0;
    const std::vector<size_t> unsynced = UnsyncedChanges(h.record, r.cut);
    // With nothing unsynced, the lost and torn cases below name change 0.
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
        // The seed's low bit picks whether the torn write's first sector landed.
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

std::string PlayRound(const History& h, const Round& r, const std::string& work) {
  const std::string where = "cut after change " + std::to_string(r.cut) + ", " + r.outage_name;
  const std::string image = Fresh(work, "image");
  DiskAfterCut(h.record, r.cut, r.outage, image);
  const Allowed allowed = AllowedAfterCut(h, r.cut);
  const Verdict first = CheckDiary(h, image, Fresh(work, "scratch"), allowed, r.cut);
  if (!first.failure.empty()) return where + ": " + first.failure;
  // A second cut is played only when asked and when the first check read a transaction number,
  // which is negative for an empty diary.
  if (!r.cut_recovery_too || first.number < 0) return "";

  // The diary is opened again on what the cut left, and the power fails
  // during that recovery: it must come back as the first open found it.
  const Recording recovery = RecordRecovery(h, image, first.key);
  // The second cut runs from 0, before recovery wrote anything, to recovery.changes.size(), after
  // all of it.
  const size_t cut = r.seed % (recovery.changes.size() + 1);
  const std::string second_image = Fresh(work, "image2");
  DiskAfterCut(recovery, cut, RandomOutage(r.seed), second_image);
  // After recovery only the key that opened it first may open it, every other key must be refused,
  // and it must hold exactly the transaction first found.
  Allowed again;
  again.keys = {first.key};
  for (const auto* keys : {&allowed.keys, &allowed.others}) {
    for (const std::string& key : *keys) {
      if (key != first.key) again.others.push_back(key);
    }
  }
  again.lowest = again.highest = first.number;
  // The first cut is passed again so the key-change checks judge against the first cut's moment.
  const Verdict second = CheckDiary(h, second_image, Fresh(work, "scratch"), again, r.cut);
  if (second.failure.empty()) return "";
  return where + ", then cut during recovery after change " + std::to_string(cut) + " of " +
         std::to_string(recovery.changes.size()) + " (random outage " + std::to_string(r.seed) +
         "): " + second.failure;
}

}  // namespace quorvane::power_cut
