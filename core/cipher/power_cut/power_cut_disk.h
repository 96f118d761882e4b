// A disk that a power cut can undo, for crash tests.
//
// RecordingVfs() is a SQLite VFS over the system's: it passes every call on
// and, while recording a folder, notes each change made to the files in it,
// in order: writes, truncations and syncs of a file, files made and removed,
// and syncs of the folder itself (the system VFS syncs the folder when it
// first syncs a log it created, and when it removes a file it was asked to
// remove durably). The engine, and the cipher VFS put over this one, run on
// the real disk; the record says what had been made durable at any moment.
//
// DiskAfterCut() then writes what the disk would hold had the power failed
// right after the first N changes: every synced change is there. Of the
// writes since a file's last sync, each one within the file's size landed
// whole, was lost, or was torn at 512-byte sectors (some of its sectors
// landed, others not), in any combination; writes that grow a file land in
// the order they were made (a file system writes data before the size that
// covers it), so after the first one lost or torn no later one landed. Of
// the files made and removed since the folder's last sync, each change is
// kept or not; a truncation lands only after every file made, removed or
// truncated before it (a file system keeps its own records in order), and
// writes past the size of a lost truncation are lost with it. That is what
// a disk and a journaling file system with ordinary write caching may
// leave, and what SQLite's own crash tests assume.
#ifndef VELMORA_CORE_CIPHER_POWER_CUT_POWER_CUT_DISK_H_
#define VELMORA_CORE_CIPHER_POWER_CUT_POWER_CUT_DISK_H_

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvane::power_cut {

inline constexpr int kSectorSize = 512;

struct Change {
  enum Kind { kCreate, kWrite, kTruncate, kSync, kRemove, kFolderSync };
  Kind kind;
  int file = -1;              // kCreate, kWrite, kTruncate, kSync: which file
  std::string name;           // kCreate, kRemove: the name in the folder
  int64_t offset = 0;         // kWrite: where; kTruncate: the new size
  std::vector<uint8_t> data;  // kWrite
};

struct Recording {
  std::string folder;
  // The files the folder held when recording began (counted as synced),
  // and what each file held then, by file number (empty for files made
  // while recording).
  std::map<std::string, int> first_names;
  std::vector<std::vector<uint8_t>> first_contents;
  std::vector<Change> changes;
  // Names the recorder met without having seen them made: a change it
  // could not follow, which makes the record unusable.
  std::vector<std::string> unfollowed;
};

// The recording VFS, registered (not as the default) under "power_cut".
sqlite3_vfs* RecordingVfs();

// Starts recording the changes to the files directly in `folder`.
void StartRecording(const std::string& folder);
// The number of changes recorded so far: a moment a cut can come at.
size_t ChangesSoFar();
// Stops recording and hands over the record.
Recording StopRecording();

// How a change not yet made durable fared in the cut.
enum class Landing { kWhole, kLost, kTorn };

struct Outage {
  // For each change not synced at the cut (its index in the record).
  std::function<Landing(size_t change)> landing;
  // For a torn write: whether its `sector`-th sector (from the first one it
  // touches) landed.
  std::function<bool(size_t change, size_t sector)> sector_landed;
};

// The changes among the first `cut` that a power cut at that moment could
// still lose: writes and truncations not synced since, files made or
// removed since the folder's last sync.
std::vector<size_t> UnsyncedChanges(const Recording& record, size_t cut);

// Writes into `folder` (which should be empty) the files the disk holds
// after a power cut right after the first `cut` changes.
void DiskAfterCut(const Recording& record, size_t cut, const Outage& outage,
                  const std::string& folder);

// Outages by name: everything landed (a killed process: the system still
// wrote what it was given), nothing unsynced landed, one change lost or
// torn, or each change's fate drawn from `seed`.
Outage EverythingLanded();
Outage NothingUnsyncedLanded();
Outage AllButOneLanded(size_t lost);
Outage OneTorn(size_t torn, bool first_sector_landed);
Outage RandomOutage(uint64_t seed);

}  // namespace quorvane::power_cut

#endif  // VELMORA_CORE_CIPHER_POWER_CUT_POWER_CUT_DISK_H_
