// A diary's recorded history for power-cut tests: a writer runs a script of
// transactions, checkpoints and key changes on a diary while the recording
// VFS notes every change to its folder, and the history says, by change
// index, when each transaction and key change began and returned, and what
// the diary held after each commit.
#ifndef VELMORA_CORE_CIPHER_POWER_CUT_DIARY_HISTORY_H_
#define VELMORA_CORE_CIPHER_POWER_CUT_DIARY_HISTORY_H_

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cipher/power_cut/power_cut_disk.h"

namespace quorvane::power_cut {

// Every entry text begins so: a file holding it holds the diary in clear.
inline constexpr char kEntryMarker[] = "Dear diary, today ";

// The diary file's name in its folder.
inline constexpr char kDiaryName[] = "diary.db";

struct Step {
  enum Kind {
    kWrite,       // a transaction: rows added, rewritten and removed
    kBigWrite,    // one transaction many times the page cache
    kPrune,       // a transaction removing most rows: the file could shrink
    kCheckpoint,  // PRAGMA wal_checkpoint(<argument>)
    kNewKey,      // sqlite3_rekey to <argument> ("" removes the key); VACUUM when plain
  };
  Kind kind;
  std::string argument;
};

struct HistoryScript {
  bool encrypted = true;  // through the cipher VFS, else plain SQLite
  std::string journal_mode = "wal";
  std::string synchronous = "FULL";
  int cache_pages = 0;  // 0: the engine's default
  bool fresh = false;   // the diary is made while recording, else before
  std::string first_key = "first password";
  std::vector<Step> steps;
  uint64_t seed = 1;
};

// A moment of the history as indexes of recorded changes: `began` changes
// had been made when the step began, `returned` when its call returned.
struct Span {
  size_t began = 0;
  size_t returned = 0;
};

struct Commit {
  Span span;
  int number = 0;  // what the meta row holds after it
  uint64_t fingerprint = 0;
};

struct KeyChange {
  Span span;
  std::string from, to;
  std::vector<uint8_t> page1_before;  // page 1 as stored under `from`
};

struct History {
  HistoryScript script;
  Recording record;
  // Commit 0 made the diary (before recording unless the script is fresh).
  std::vector<Commit> commits;
  std::vector<KeyChange> key_changes;
  std::vector<Span> steps;  // of each step of the script
  int page_size = 0;
  std::string failure;  // the writer failed: the history is unusable
};

// The VFS a script's diary is opened through: the cipher VFS over the
// recording VFS, or the recording VFS alone for plain SQLite. Puts the
// cipher over the recording VFS once.
const char* DiaryVfs(bool encrypted);

// Runs `script` on a new diary in `folder` and records it.
History RunHistory(const HistoryScript& script, const std::string& folder);

// A fingerprint of the diary's entries and meta row, and the meta row's
// number; false when they cannot be read.
bool ReadDiaryState(sqlite3* db, uint64_t* fingerprint, int* number);

}  // namespace quorvane::power_cut

#endif  // VELMORA_CORE_CIPHER_POWER_CUT_DIARY_HISTORY_H_
