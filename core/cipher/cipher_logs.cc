#include "core/cipher/cipher_logs.h"

#include <cstring>
#include <vector>

#include "core/cipher/crypto_bytes.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {
namespace {

constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool ReadAt(CipherFile* f, uint8_t* out, int size, sqlite3_int64 off) {
  return f->real->pMethods->xRead(f->real, out, size, off) == SQLITE_OK;
}

int Refuse(CipherFile* f, const char* what) {
  sqlite3_log(SQLITE_CANTOPEN,
              "%s: %s written with checksums over encrypted pages; open the diary once with "
              "the program that wrote it so that it finishes the log",
              f->name != nullptr ? f->name : "", what);
  return SQLITE_CANTOPEN;
}

}  // namespace

void WalChecksum(bool big_endian, const uint8_t* data, int size, uint32_t sums[2]) {
  uint32_t s1 = sums[0], s2 = sums[1];
  for (int i = 0; i + 8 <= size; i += 8) {
    const uint32_t x0 = big_endian ? LoadBe32(data + i) : LoadLe32(data + i);
    const uint32_t x1 = big_endian ? LoadBe32(data + i + 4) : LoadLe32(data + i + 4);
    s1 += x0 + s2;
    s2 += x1 + s1;
  }
  sums[0] = s1;
  sums[1] = s2;
}

uint32_t JournalChecksum(uint32_t init, const uint8_t* page, int page_size) {
  uint32_t sum = init;
  for (int i = page_size - 200; i > 0; i -= 200) sum += page[i];
  return sum;
}

int CheckLogFormat(CipherFile* wal) {
  MainState* m = wal->owner->main;
  PageCipher* cipher = m->reader;
  if (cipher == nullptr || cipher->page_size == 0) return SQLITE_OK;
  const int size = cipher->page_size;
  uint8_t header[32];
  std::vector<uint8_t> frame(static_cast<size_t>(size) + 24);
  if (!ReadAt(wal, header, 32, 0) || !ReadAt(wal, frame.data(), size + 24, 32)) {
    return SQLITE_OK;  // no complete first frame: nothing to lose
  }
  const uint32_t magic = LoadBe32(header);
  if ((magic & 0xfffffffe) != 0x377f0682 || LoadBe32(header + 8) != static_cast<uint32_t>(size)) {
    return SQLITE_OK;
  }
  const bool big_endian = (magic & 1) != 0;
  uint32_t sums[2] = {0, 0};
  WalChecksum(big_endian, header, 24, sums);
  if (sums[0] != LoadBe32(header + 24) || sums[1] != LoadBe32(header + 28)) return SQLITE_OK;
  if (std::memcmp(header + 16, frame.data() + 8, 8) != 0) return SQLITE_OK;
  WalChecksum(big_endian, frame.data(), 8, sums);
  WalChecksum(big_endian, frame.data() + 24, size, sums);
  if (sums[0] == LoadBe32(frame.data() + 16) && sums[1] == LoadBe32(frame.data() + 20)) {
    return Refuse(wal, "write-ahead log");
  }
  return SQLITE_OK;
}

int CheckJournalFormat(CipherFile* journal) {
  MainState* m = journal->owner->main;
  PageCipher* cipher = m->reader;
  if (cipher == nullptr || cipher->page_size == 0) return SQLITE_OK;
  uint8_t header[28];
  if (!ReadAt(journal, header, sizeof(header), 0)) return SQLITE_OK;
  if (std::memcmp(header, kJournalMagic, 8) != 0) return SQLITE_OK;
  const uint32_t init = LoadBe32(header + 12);
  const uint32_t sector = LoadBe32(header + 20);
  const int size = static_cast<int>(LoadBe32(header + 24));
  if (size != cipher->page_size || sector < 32 || sector > 65536) return SQLITE_OK;
  std::vector<uint8_t> record(static_cast<size_t>(size) + 8);
  if (!ReadAt(journal, record.data(), size + 8, sector)) return SQLITE_OK;
  const uint32_t pgno = LoadBe32(record.data());
  const uint32_t stored = LoadBe32(record.data() + 4 + size);
  if (pgno == 0 || JournalChecksum(init, record.data() + 4, size) != stored) return SQLITE_OK;
  // The stored bytes match; the clear page must match too for our own format.
  if (pageCipherDecodePage(*cipher, record.data() + 4, pgno) &&
      JournalChecksum(init, record.data() + 4, size) == stored) {
    return SQLITE_OK;
  }
  return Refuse(journal, "rollback journal");
}

}  // namespace quorvane::cipher_internal
