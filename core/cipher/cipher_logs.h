// Logs left behind by a writer that computed the engine's checksums over
// encrypted pages (an engine with codec hooks). This VFS lets the engine
// checksum clear pages, so it would take such a log for garbage and drop
// committed transactions: detect it and refuse to open instead.
#ifndef VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
#define VELMORA_CORE_CIPHER_CIPHER_LOGS_H_

#include <cstdint>

#include "core/cipher/cipher_file.h"

namespace quorvane::cipher_internal {

// The engine's WAL checksum (two running 32-bit sums over pairs of words).
void WalChecksum(bool big_endian, const uint8_t* data, int size, uint32_t sums[2]);

// The engine's rollback-journal checksum of one page image.
uint32_t JournalChecksum(uint32_t init, const uint8_t* page, int page_size);

// SQLITE_OK, or SQLITE_CANTOPEN when the just-opened WAL or journal of an
// encrypted file carries checksums over its encrypted pages.
int CheckLogFormat(CipherFile* wal);
int CheckJournalFormat(CipherFile* journal);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_LOGS_H_
