// What a log found under the engine's own name holds, for a diary read with
// a key. This VFS lets the engine checksum clear pages; an engine with codec
// hooks checksummed the encrypted ones. Either kind of log would be thrown
// away by the other, so a log is taken over only when its format is known.
#ifndef VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
#define VELMORA_CORE_CIPHER_CIPHER_LOGS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cipher/page_cipher.h"

namespace quorvane::cipher_internal {

// How a rollback journal that the engine would play back begins.
inline constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Reads `size` bytes at `offset`, as many preads as it takes; false at the
// file's end or on an error.
bool ReadAt(int fd, uint8_t* out, size_t size, off_t offset);

// Decodes a copy of a stored page as the VFS hands it to the engine (zeros
// in place of nonce and tag): false when its tag fails under `cipher`,
// whose error is left as it was (a judgement, not a failed read).
bool DecodeCopy(PageCipher& cipher, const uint8_t* stored, uint32_t pgno,
                std::vector<uint8_t>* clear);

// The engine's WAL checksum (two running 32-bit sums over pairs of words).
void WalChecksum(bool big_endian, const uint8_t* data, int size, uint32_t sums[2]);

// The engine's rollback-journal checksum of one page image.
uint32_t JournalChecksum(uint32_t init, const uint8_t* page, int page_size);

enum class LogFormat {
  kNothingToLose,  // empty, no valid header, or no first record: no engine replays it
  kOurs,           // checksums over the clear pages, images under `cipher`
  kCodecHooks,     // checksums over the encrypted pages
  kUnknown,        // neither: damaged, or under another key
};

// Judges the WAL or rollback journal open on `fd` by its first frame or
// record, decoding with `cipher` (whose page size is known).
LogFormat JudgeWal(int fd, PageCipher& cipher);
LogFormat JudgeJournal(int fd, PageCipher& cipher);

// Whether the engine would play the journal back, or recover the WAL, open
// on `fd` (a journal whose first byte is not zero; a WAL whose header checks
// out): a log that is not in force is reset or deleted without being read.
bool JournalInForce(int fd);
bool WalInForce(int fd);

// A rollback journal as the engine plays it back: segment after segment,
// each with its header on a sector boundary, the records each header
// counts, until a header or page number that is not the engine's or the
// end of the file. Playback also ends at the first record whose checksum
// (over the clear page) fails; that is for the reader to check.
struct JournalRecord {
  uint32_t page_number;
  off_t image_at;  // the stored image; its 4-byte checksum follows it
  uint32_t checksum;
  uint32_t checksum_init;  // of its segment
};
struct JournalPlayback {
  bool in_force = false;        // a valid first header: the engine plays it back
  uint32_t original_pages = 0;  // the file is cut back to this many pages first
  int page_size = 0;
  std::vector<JournalRecord> records;
};
JournalPlayback ReadJournal(int fd);

// Where the engine's recovery of the WAL on `fd` puts page 1 when it reads
// the frames with `cipher` (its page size set to the log's): the stored
// image of the newest page 1 up to the last commit frame that recovery
// reaches, -1 when there is none. A frame ends the log where its salt,
// tag or running checksum fails.
off_t WalPage1AfterRecovery(int fd, PageCipher& cipher);

// The page size a WAL's header gives, 0 for a WAL not in force.
int WalPageSize(int fd);

// The first image of page 1 in a WAL of the header's generation, -1 if none:
// where the salt of the log's key can be read.
off_t FirstWalPage1(int fd);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
