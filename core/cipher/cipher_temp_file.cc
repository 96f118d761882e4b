// Temporary files (statement journals, temporary databases such as VACUUM's
// copy, sorter spills) never outlive their connection: they are XORed with a
// private random key by position, so that no clear page lands on disk.
#include <algorithm>
#include <vector>

#include "core/cipher/chacha20.h"
#include "core/cipher/cipher_file.h"
#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {

namespace {

void TempXor(CipherFile* f, uint8_t* data, sqlite3_int64 size, sqlite3_int64 off) {
  uint8_t nonce[12] = {};
  while (size > 0) {
    const uint64_t block = static_cast<uint64_t>(off) / 64;
    StoreLe32(nonce, static_cast<uint32_t>(block >> 32));
    const int skip = static_cast<int>(off % 64);
    uint8_t stream[64] = {};
    chacha20Xor(stream, 64, f->temp_key, nonce, static_cast<uint32_t>(block));
    const int take = static_cast<int>(std::min<sqlite3_int64>(size, 64 - skip));
    for (int i = 0; i < take; ++i) data[i] ^= stream[skip + i];
    data += take;
    off += take;
    size -= take;
  }
}

}  // namespace

int TempRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  sqlite3_int64 got = amt;
  if (rc == SQLITE_IOERR_SHORT_READ) {
    const sqlite3_int64 size = RealSize(f);
    got = size > off ? std::min<sqlite3_int64>(amt, size - off) : 0;
  } else if (rc != SQLITE_OK) {
    return rc;
  }
  TempXor(f, static_cast<uint8_t*>(buf), got, off);
  return rc;
}

int TempWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(buf),
                            static_cast<const uint8_t*>(buf) + amt);
  TempXor(f, copy.data(), amt, off);
  return RealWrite(f, copy.data(), amt, off);
}

}  // namespace quorvane::cipher_internal
