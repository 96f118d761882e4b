// The main database file: pages encoded on write, decoded on read.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_log_names.h"
#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {
namespace {

bool IsPageSize(int v) { return v >= kMinPageSize && v <= kMaxPageSize && (v & (v - 1)) == 0; }

// The engine reads the header as it opens a file, before it looks for a hot
// journal or a WAL. When the file's page 1 does not decode, because a
// writer died after rewriting it under a key the file is not read with (a
// re-key) or a cut tore it while the WAL holds it whole, the header is
// answered from the page 1 the engine will read, which the key check judged.
bool DecodePageOneInForce(CipherFile* f, uint8_t* page, int size) {
  MainState* m = f->main;
  PageCipher* key = m->reader != nullptr ? m->reader : m->writer;
  if (key == nullptr) return false;
  const int error = key->error;
  PageOne first = PageOneFor(f, *key);
  const bool decoded = first.state == PageOne::kFound &&
                       first.stored.size() == static_cast<size_t>(size) &&
                       DecodeStoredPage(m, first.stored.data(), 1) == SQLITE_OK;
  if (decoded) std::memcpy(page, first.stored.data(), static_cast<size_t>(size));
  key->error = error;
  WipeBytes(first.stored.data(), first.stored.size());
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
    if (rc != SQLITE_OK && page_start == 0 && DecodePageOneInForce(f, m->scratch.data(), size)) {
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

namespace {

// Whether a log would take part in the next read: a journal played back,
// or any WAL at all (the engine takes a diary with one for a WAL diary).
bool LogTakesPart(CipherFile* f, LogKind kind) {
  const std::string stock = std::string(f->name) + (kind == LogKind::kWal ? "-wal" : "-journal");
  const LogFiles files = FindLogFiles(stock.c_str(), kind);
  if (kind == LogKind::kWal) return files.stock_exists || files.cipher_exists;
  return InForce(files.cipher_exists ? files.cipher_name : stock, kind);
}

// The size the header of page 1 gives a rollback-mode file, -1 when it
// gives none (a WAL diary, a header the engine would not trust, a page
// that does not decode).
sqlite3_int64 SizeByHeader(CipherFile* f) {
  MainState* m = f->main;
  int size = m->PageSize();
  uint8_t head[18];
  if (size == 0 && !m->encrypted() && RealRead(f, head, sizeof(head), 0) == SQLITE_OK) {
    size = (head[16] << 8) | (head[17] << 16);
  }
  if (!IsPageSize(size) || RealSize(f) < size) return -1;
  std::vector<uint8_t> page(static_cast<size_t>(size));
  if (RealRead(f, page.data(), size, 0) != SQLITE_OK) return -1;
  const int error = m->reader != nullptr ? m->reader->error : 0;
  const bool clear = DecodeStoredPage(m, page.data(), 1) == SQLITE_OK;
  if (m->reader != nullptr) m->reader->error = error;
  const bool rollback_mode = page[18] == 1 && page[19] == 1;
  const uint32_t pages = LoadBe32(page.data() + 28);
  const bool trusted = pages > 0 && std::memcmp(page.data() + 24, page.data() + 92, 4) == 0;
  WipeBytes(page.data(), page.size());
  if (!clear || !rollback_mode || !trusted) return -1;
  return static_cast<sqlite3_int64>(pages) * size;
}

}  // namespace

void CutPastTheEnd(CipherFile* f) {
  const int held = f->lock_level;
  if (f->main->end_checked || held < SQLITE_LOCK_SHARED) return;
  f->main->end_checked = true;
  sqlite3_file* real = f->real;
  if (real->pMethods->xLock(real, SQLITE_LOCK_EXCLUSIVE) != SQLITE_OK) {
    real->pMethods->xUnlock(real, held);  // a refused EXCLUSIVE may leave PENDING
    return;
  }
  if (!LogTakesPart(f, LogKind::kWal) && !LogTakesPart(f, LogKind::kJournal)) {
    const sqlite3_int64 end = SizeByHeader(f);
    if (end > 0 && RealSize(f) > end) {
      DurableStep();
      if (real->pMethods->xTruncate(real, end) == SQLITE_OK) {
        DurableStep();
        real->pMethods->xSync(real, SQLITE_SYNC_FULL);
      }
    }
  }
  real->pMethods->xUnlock(real, held);
}

}  // namespace quorvane::cipher_internal
