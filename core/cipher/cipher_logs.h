// What a log found under the engine's own name holds, for a diary read with
// a key. This VFS lets the engine checksum clear pages; an engine with codec
// hooks checksummed the encrypted ones. Either kind of log would be thrown
// away by the other, so a log is taken over only when its format is known.
#ifndef VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
#define VELMORA_CORE_CIPHER_CIPHER_LOGS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "core/cipher/page_cipher.h"

namespace quorvane::cipher_internal {

// How a rollback journal that the engine would play back begins.
inline constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Reads `size` bytes at `offset`, as many preads as it takes; false at the
// file's end or on an error.
bool ReadAt(int fd, uint8_t* out, size_t size, off_t offset);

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

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
