// Rounds of a power-cut test: a cut at some moment of a recorded history,
// an outage saying what of the unsynced changes landed, and the check of
// the diary that leaves, with a second cut during its recovery if asked.
#ifndef VELMORA_CORE_CIPHER_POWER_CUT_CUT_ROUNDS_H_
#define VELMORA_CORE_CIPHER_POWER_CUT_CUT_ROUNDS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cipher/power_cut/diary_history.h"
#include "core/cipher/power_cut/power_cut_disk.h"

namespace quorvane::power_cut {

struct Round {
  size_t cut = 0;
  Outage outage;
  std::string outage_name;
  // Cut the power again while the next open recovers what the first cut
  // left, drawing the second cut from `seed`.
  bool cut_recovery_too = false;
  uint64_t seed = 0;
};

// "wal/FULL diary" and the like.
std::string Describe(const HistoryScript& script);

// The name each file of the record had, by file number.
std::vector<std::string> FileNames(const Recording& record);

// The number of the file `name` stands for in the record, -1 if none.
int FileNamed(const Recording& record, const std::string& name);

// A write of a page image. The small writes around one (page numbers,
// frame headers, checksums) share its sectors, which land or not with the
// newest write to them.
bool PageImage(const Change& change);

// For every change unsynced at `cut` that `pick` chooses: that change
// alone lost, or torn either way.
std::vector<Round> EachLostOrTorn(const History& history, size_t cut,
                                  const std::function<bool(const Change&)>& pick);

// A kill at every moment from `from` to `to`: every write made landed.
std::vector<Round> KilledAtEachMoment(size_t from, size_t to);

// `count` cuts drawn from `seed` over the whole history, of every kind.
std::vector<Round> RandomRounds(const History& history, int count, uint64_t seed);

// Plays one round in `work` (a folder of its own): "" when the diary the
// cut leaves is sound, else what is wrong and where.
std::string PlayRound(const History& history, const Round& round, const std::string& work);

}  // namespace quorvane::power_cut

#endif  // VELMORA_CORE_CIPHER_POWER_CUT_CUT_ROUNDS_H_
