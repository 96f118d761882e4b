// What a diary must be after a power cut in its recorded history: exactly
// one key opens it, integrity_check is ok, its content is one whole
// committed transaction no older than the engine promises for its journal
// mode and synchronous setting, and, once the open is done, no file beside
// it holds a page readable under a key it no longer has, or its entries in
// clear while it is encrypted.
#ifndef VELMORA_CORE_CIPHER_POWER_CUT_DIARY_CHECKS_H_
#define VELMORA_CORE_CIPHER_POWER_CUT_DIARY_CHECKS_H_

#include <string>
#include <vector>

#include "core/cipher/power_cut/diary_history.h"

namespace quorvane::power_cut {

// What a diary may be after a cut.
struct Allowed {
  std::vector<std::string> keys;    // one of these opens it
  std::vector<std::string> others;  // keys that must not
  int lowest = 0;                   // the oldest commit it may hold (-1: still empty)
  int highest = 0;                  // the newest
};

// What the history allows after a cut right after its first `cut` changes.
Allowed AllowedAfterCut(const History& history, size_t cut);

struct Verdict {
  std::string failure;  // empty when the diary is sound
  std::string key;      // the key that opened it
  int number = -1;      // the commit it holds (-1: empty)
};

// Opens the diary in `folder` with each key (each on a copy made in
// `scratch`) and checks it against `allowed`.
Verdict CheckDiary(const History& history, const std::string& folder, const std::string& scratch,
                   const Allowed& allowed, size_t cut);

// Opens the diary in `folder` with `key` the way a user next would, reads
// it whole and, in WAL mode, checkpoints, while `folder` is recorded: the
// record of a recovery, for a second cut.
Recording RecordRecovery(const History& history, const std::string& folder, const std::string& key);

}  // namespace quorvane::power_cut

#endif  // VELMORA_CORE_CIPHER_POWER_CUT_DIARY_CHECKS_H_
