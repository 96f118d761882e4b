// The main database file: pages encoded on write, decoded on read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {
namespace {

bool IsPageSize(int v) { return v >= kMinPageSize && v <= kMaxPageSize && (v & (v - 1)) == 0; }

// The engine reads the header as it opens a file, before it looks for a hot
// journal. When a writer died after rewriting page 1 under a key the file is
// not read with (a re-key), the journal it left restores page 1 on the first
// read: the header is answered from that image, which the key check judged.
bool DecodeJournalledPage1(CipherFile* f, uint8_t* page, int size) {
  MainState* m = f->main;
  std::vector<uint8_t> image = EffectivePage1(f, static_cast<size_t>(size));
  PageCipher* reader = m->reader;
  const int error = reader != nullptr ? reader->error : 0;
  const bool decoded = image.size() == static_cast<size_t>(size) &&
                       DecodeStoredPage(m, image.data(), 1) == SQLITE_OK;
  if (decoded) {
    std::memcpy(page, image.data(), static_cast<size_t>(size));
    if (reader != nullptr) reader->error = error;
  }
  WipeBytes(image.data(), image.size());
  return decoded;
}

}  // namespace

// The engine checksums the clear pages it writes into its WAL, reserved
// bytes included, and builds new pages with zeros there: clear pages handed
// to it carry zeros in place of nonce and tag too, so that the checksums it
// recomputes while recovering a log match.
bool DecodeWith(PageCipher& cipher, uint8_t* page, uint32_t pgno) {
  if (!pageCipherDecodePage(cipher, page, pgno)) return false;  // page left as stored
  std::memset(page + cipher.page_size - kPageReserve, 0, kPageReserve);
  return true;
}

// Decodes a stored page with the key the file is read with, falling back to
// the key being written during a re-key (pages it already rewrote). With
// neither key the page is plain.
int DecodeStoredPage(MainState* m, uint8_t* page, uint32_t pgno) {
  if (m->reader == nullptr && m->writer == nullptr) return SQLITE_OK;
  PageCipher* first = m->reader != nullptr ? m->reader : m->writer;
  if (DecodeWith(*first, page, pgno)) return SQLITE_OK;
  if (m->writer != nullptr && m->writer != first && DecodeWith(*m->writer, page, pgno)) {
    return SQLITE_OK;
  }
  if (m->reader == nullptr) return SQLITE_OK;  // adding a key: not yet rewritten, plain
  first->error = kCipherAuth;
  return SQLITE_IOERR_DATA;
}

namespace {

// The cipher that encodes pages going into the file or its WAL.
PageCipher* WriteCipher(MainState* m) { return m->restoring ? m->reader : m->writer; }

}  // namespace

void EnsurePageSize(MainState* m, int size) {
  for (PageCipher* c : {m->reader, m->writer}) {
    if (c != nullptr && c->page_size == 0 && IsPageSize(size)) c->page_size = size;
  }
}

bool LeavesRoomForNonceAndTag(const uint8_t* page, uint32_t pgno) {
  return pgno != 1 || page[20] >= kPageReserve;
}

uint8_t* EncodeBuffer(MainState* m, int size) {
  if (m->buffer.size() < static_cast<size_t>(size)) m->buffer.resize(static_cast<size_t>(size));
  return m->buffer.data();
}

int MainRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  MainState* m = f->main;
  const int size = m->PageSize();
  if (!m->encrypted()) {
    const int rc = RealRead(f, buf, amt, off);
    auto* p = static_cast<uint8_t*>(buf);
    if (rc == SQLITE_OK && off == 0 && amt > 16 && amt <= 100 &&
        std::memcmp(p, kSqliteFileMagic, 16) != 0) {
      // The header probe of a file read without its key: past the clear
      // salt the bytes are ciphertext, which the engine would take for a
      // page size and reserve to keep. Nothing at all is known yet.
      std::memset(p + 16, 0, static_cast<size_t>(amt - 16));
    }
    return rc;
  }
  if (off == 0 && amt >= 24 && amt <= 100 && RealSize(f) == 0) {
    // Keyed but empty: answer the engine's header probe with a header that
    // asks for 32 reserved bytes, so the first page 1 it builds has room for
    // nonce and tag, at the page size the name asked for.
    const int fresh = size != 0 ? size : kDefaultPageSize;
    auto* p = static_cast<uint8_t*>(buf);
    std::memset(p, 0, static_cast<size_t>(amt));
    std::memcpy(p, kSqliteFileMagic, 16);
    p[16] = static_cast<uint8_t>(fresh == 65536 ? 0 : fresh >> 8);
    p[17] = static_cast<uint8_t>(fresh == 65536 ? 1 : 0);
    p[20] = kPageReserve;
    m->announced_page_size = fresh;
    return SQLITE_OK;
  }
  if (size == 0) return RealRead(f, buf, amt, off);
  auto* out = static_cast<uint8_t*>(buf);
  if (amt == size && off % size == 0) {
    int rc = RealRead(f, out, amt, off);
    if (rc == SQLITE_IOERR_SHORT_READ) {
      std::memset(out, 0, static_cast<size_t>(amt));  // a page beyond the end reads as zeros
      return rc;
    }
    if (rc != SQLITE_OK) return rc;
    return DecodeStoredPage(m, out, static_cast<uint32_t>(off / size + 1));
  }
  // Partial reads (the header probes of page 1): decode whole pages.
  if (m->scratch.size() < static_cast<size_t>(size)) m->scratch.resize(static_cast<size_t>(size));
  sqlite3_int64 pos = off;
  const sqlite3_int64 end = off + amt;
  while (pos < end) {
    const sqlite3_int64 page_start = pos / size * size;
    int rc = RealRead(f, m->scratch.data(), size, page_start);
    const int64_t take = std::min<int64_t>(end, page_start + size) - pos;
    if (rc == SQLITE_IOERR_SHORT_READ) {
      std::memset(out + (pos - off), 0, static_cast<size_t>(end - pos));
      return rc;
    }
    if (rc != SQLITE_OK) return rc;
    rc = DecodeStoredPage(m, m->scratch.data(), static_cast<uint32_t>(page_start / size + 1));
    if (rc != SQLITE_OK && page_start == 0 && DecodeJournalledPage1(f, m->scratch.data(), size)) {
      rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) return rc;
    std::memcpy(out + (pos - off), m->scratch.data() + (pos - page_start),
                static_cast<size_t>(take));
    pos += take;
  }
  return SQLITE_OK;
}

int MainWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  MainState* m = f->main;
  PageCipher* cipher = WriteCipher(m);
  if (cipher == nullptr) return RealWrite(f, buf, amt, off);
  if (off == 0) EnsurePageSize(m, amt);
  const int size = cipher->page_size;
  if (size == 0 || amt % size != 0 || off % size != 0) return SQLITE_IOERR_WRITE;
  const auto* in = static_cast<const uint8_t*>(buf);
  const auto first_pgno = static_cast<uint32_t>(off / size + 1);
  if (buf == m->wal_page_buffer && amt == size && first_pgno == m->wal_page_number &&
      cipher == m->reader &&
      std::memcmp(in, m->wal_page_clear.data(), static_cast<size_t>(size)) == 0) {
    // A checkpoint copying the page it just read from the WAL, where it is
    // stored exactly as the file stores it.
    m->wal_page_buffer = nullptr;
    return RealWrite(f, m->wal_page_stored.data(), size, off);
  }
  uint8_t* encoded = EncodeBuffer(m, size);
  for (int done = 0; done < amt; done += size) {
    const auto pgno = static_cast<uint32_t>((off + done) / size + 1);
    if (!LeavesRoomForNonceAndTag(in + done, pgno)) return SQLITE_IOERR_WRITE;
    pageCipherEncodePage(*cipher, in + done, pgno, encoded);
    int rc = RealWrite(f, encoded, size, off + done);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace quorvane::cipher_internal
