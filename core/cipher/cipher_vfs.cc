#include "core/cipher/cipher_vfs.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "core/cipher/chacha20.h"
#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_logs.h"
#include "core/cipher/cipher_random.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane {
namespace cipher_internal {
namespace {

constexpr int kWalHeaderSize = 32;
constexpr int kWalFrameHeaderSize = 24;

sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;

// Main files by the file-name pointer the pager hands to xOpen; the pager's
// journal and WAL names lead back to that same pointer.
std::mutex& RegistryMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::unordered_map<const char*, CipherFile*>& Registry() {
  static auto* r = new std::unordered_map<const char*, CipherFile*>;
  return *r;
}

CipherFile* AsCipher(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f); }

int RealRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  return f->real->pMethods->xRead(f->real, buf, amt, off);
}
int RealWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  return f->real->pMethods->xWrite(f->real, buf, amt, off);
}
sqlite3_int64 RealSize(CipherFile* f) {
  sqlite3_int64 size = 0;
  if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return -1;
  return size;
}

bool IsPageSize(int v) { return v >= kMinPageSize && v <= kMaxPageSize && (v & (v - 1)) == 0; }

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

// The cipher that encodes pages going into the file or its WAL.
PageCipher* WriteCipher(MainState* m) { return m->restoring ? m->reader : m->writer; }

void EnsurePageSize(MainState* m, int size) {
  for (PageCipher* c : {m->reader, m->writer}) {
    if (c != nullptr && c->page_size == 0 && IsPageSize(size)) c->page_size = size;
  }
}

uint8_t* Buffer(MainState* m, int size) {
  if (m->buffer.size() < static_cast<size_t>(size)) m->buffer.resize(static_cast<size_t>(size));
  return m->buffer.data();
}

// ---- main database file --------------------------------------------------

int MainRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  MainState* m = f->main;
  const int size = m->PageSize();
  if (!m->encrypted()) return RealRead(f, buf, amt, off);
  if (size == 0) {
    // Keyed but empty: answer the engine's header probe with a header that
    // asks for 32 reserved bytes, so the first page 1 it builds has room for
    // nonce and tag.
    int rc = RealRead(f, buf, amt, off);
    if (rc == SQLITE_IOERR_SHORT_READ && off == 0 && amt >= 24 && RealSize(f) == 0) {
      const int fresh = m->writer != nullptr && m->writer->page_size != 0
                            ? m->writer->page_size : kDefaultPageSize;
      auto* p = static_cast<uint8_t*>(buf);
      std::memcpy(p, kSqliteFileMagic, 16);
      p[16] = static_cast<uint8_t>(fresh == 65536 ? 0 : fresh >> 8);
      p[17] = static_cast<uint8_t>(fresh == 65536 ? 1 : 0);
      p[20] = kPageReserve;
      return SQLITE_OK;
    }
    return rc;
  }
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
    if (rc != SQLITE_OK) return rc;
    std::memcpy(out + (pos - off), m->scratch.data() + (pos - page_start), static_cast<size_t>(take));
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
      cipher == m->reader && std::memcmp(in, m->wal_page_clear.data(), static_cast<size_t>(size)) == 0) {
    // A checkpoint copying the page it just read from the WAL, where it is
    // stored exactly as the file stores it.
    m->wal_page_buffer = nullptr;
    return RealWrite(f, m->wal_page_stored.data(), size, off);
  }
  uint8_t* encoded = Buffer(m, size);
  for (int done = 0; done < amt; done += size) {
    const auto pgno = static_cast<uint32_t>((off + done) / size + 1);
    // A page 1 without room for nonce and tag cannot be encrypted.
    if (pgno == 1 && in[done + 20] < kPageReserve) return SQLITE_IOERR_WRITE;
    pageCipherEncodePage(*cipher, in + done, pgno, encoded);
    int rc = RealWrite(f, encoded, size, off + done);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// ---- WAL -----------------------------------------------------------------

MainState* OwnerState(CipherFile* f) {
  return f->owner != nullptr && f->owner->main != nullptr && f->owner->main->encrypted()
             ? f->owner->main : nullptr;
}

uint32_t NumberBefore(CipherFile* f, sqlite3_int64 number_offset) {
  if (f->last_number_offset == number_offset) return f->last_number;
  uint8_t raw[4] = {};
  if (RealRead(f, raw, 4, number_offset) != SQLITE_OK) return 0;
  return LoadBe32(raw);
}

// A frame whose tag fails while the log is being recovered: the torn end of
// an unfinished transaction (hand the stored bytes back, so that the
// engine's checksum ends the log there), unless a later frame of the same
// log generation is a valid commit frame, which means committed data is
// damaged.
int FailedFrameDuringRecovery(CipherFile* f, MainState* m, const uint8_t* frame,
                              sqlite3_int64 off, int size) {
  uint8_t header[kWalHeaderSize];
  if (RealRead(f, header, kWalHeaderSize, 0) != SQLITE_OK) return SQLITE_OK;
  if (std::memcmp(header + 16, frame + 8, 8) != 0) return SQLITE_OK;  // older generation
  const sqlite3_int64 file_size = RealSize(f);
  const int frame_size = size + kWalFrameHeaderSize;
  std::vector<uint8_t> later(static_cast<size_t>(frame_size));
  for (sqlite3_int64 at = off + frame_size; at + frame_size <= file_size; at += frame_size) {
    if (RealRead(f, later.data(), frame_size, at) != SQLITE_OK) break;
    if (std::memcmp(header + 16, later.data() + 8, 8) != 0) continue;
    const uint32_t pgno = LoadBe32(later.data());
    const uint32_t commit_size = LoadBe32(later.data() + 4);
    if (pgno == 0 || commit_size == 0) continue;
    for (PageCipher* c : {m->reader, m->writer}) {
      if (c != nullptr &&
          pageCipherVerifyPage(*c, later.data() + kWalFrameHeaderSize, pgno)) {
        return SQLITE_IOERR_DATA;
      }
    }
  }
  return SQLITE_OK;
}

int WalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);

  if (rc != SQLITE_OK || m == nullptr || off < kWalHeaderSize) return rc;
  const int size = m->PageSize();
  if (size == 0) return rc;
  const int frame_size = size + kWalFrameHeaderSize;
  const sqlite3_int64 within = (off - kWalHeaderSize) % frame_size;
  auto* p = static_cast<uint8_t*>(buf);
  if (within == kWalFrameHeaderSize && amt == size) {
    const uint32_t pgno = NumberBefore(f, off - kWalFrameHeaderSize);
    m->wal_page_stored.assign(p, p + size);
    rc = DecodeStoredPage(m, p, pgno);
    m->wal_page_buffer = nullptr;
    if (rc == SQLITE_OK && m->reader == m->writer && !m->restoring) {
      m->wal_page_number = pgno;
      m->wal_page_buffer = buf;
      m->wal_page_clear.assign(p, p + size);
    }
    return rc;
  }
  if (within == 0 && amt == frame_size) {
    const uint32_t pgno = LoadBe32(p);
    if (pgno == 0) return SQLITE_OK;
    if (DecodeStoredPage(m, p + kWalFrameHeaderSize, pgno) == SQLITE_OK) return SQLITE_OK;
    return FailedFrameDuringRecovery(f, m, p, off, size);
  }
  return rc;
}

int WalWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  MainState* m = OwnerState(f);
  PageCipher* cipher = m != nullptr ? m->writer : nullptr;
  if (cipher == nullptr || off < kWalHeaderSize) return RealWrite(f, buf, amt, off);
  if (cipher->page_size == 0) EnsurePageSize(m, amt);
  const int size = cipher->page_size;
  if (size == 0) return RealWrite(f, buf, amt, off);
  const int frame_size = size + kWalFrameHeaderSize;
  const sqlite3_int64 frame_start = off - (off - kWalHeaderSize) % frame_size;
  const sqlite3_int64 within = off - frame_start;
  const auto* in = static_cast<const uint8_t*>(buf);
  if (within == 0 && amt == kWalFrameHeaderSize) {
    f->last_number_offset = frame_start;
    f->last_number = LoadBe32(in);
    return RealWrite(f, buf, amt, off);
  }
  if (within < kWalFrameHeaderSize) return RealWrite(f, buf, amt, off);
  const sqlite3_int64 data_start = frame_start + kWalFrameHeaderSize;
  if (within == kWalFrameHeaderSize && amt == size) {
    uint8_t* encoded = Buffer(m, size);
    pageCipherEncodePage(*cipher, in, NumberBefore(f, frame_start), encoded);
    return RealWrite(f, encoded, size, off);
  }
  // A page written in pieces: gather it, then encode it whole.
  if (f->assembly == nullptr) f->assembly = new (std::nothrow) std::vector<uint8_t>();
  if (f->assembly == nullptr) return SQLITE_IOERR_NOMEM;
  if (f->assembly_offset != data_start || off != data_start + f->assembly_filled) {
    if (off != data_start) return SQLITE_IOERR_WRITE;
    f->assembly_offset = data_start;
    f->assembly_filled = 0;
  }
  if (f->assembly_filled + amt > size) return SQLITE_IOERR_WRITE;
  f->assembly->resize(static_cast<size_t>(size));
  std::memcpy(f->assembly->data() + f->assembly_filled, in, static_cast<size_t>(amt));
  f->assembly_filled += amt;
  if (f->assembly_filled < size) return SQLITE_OK;
  f->assembly_offset = -1;
  f->assembly_filled = 0;
  uint8_t* encoded = Buffer(m, size);
  pageCipherEncodePage(*cipher, f->assembly->data(), NumberBefore(f, frame_start), encoded);
  return RealWrite(f, encoded, size, data_start);
}

// ---- rollback journal ----------------------------------------------------

// Page images sit after a 4-byte page number in records of size + 8 bytes
// that start on a sector boundary, so their offsets are 4 modulo 8; header
// fields of that alignment are only 4 bytes long.
bool IsJournalPage(sqlite3_int64 off, int amt, int size) {
  return size != 0 && amt == size && off % 8 == 4;
}

int JournalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);
  if (rc != SQLITE_OK || m == nullptr || !IsJournalPage(off, amt, m->PageSize())) return rc;
  m->restoring = true;  // playback writes this image back under the key it was saved with
  if (m->reader == nullptr) return rc;
  const uint32_t pgno = NumberBefore(f, off - 4);
  if (pgno == 0) return rc;
  return DecodeWith(*m->reader, static_cast<uint8_t*>(buf), pgno) ? SQLITE_OK : SQLITE_IOERR_DATA;
}

int JournalWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  MainState* m = OwnerState(f);
  if (m != nullptr && amt == 4) {
    f->last_number_offset = off;
    f->last_number = LoadBe32(static_cast<const uint8_t*>(buf));
  }
  if (m == nullptr || m->reader == nullptr || !IsJournalPage(off, amt, m->reader->page_size)) {
    return RealWrite(f, buf, amt, off);
  }
  const uint32_t pgno = NumberBefore(f, off - 4);
  uint8_t* encoded = Buffer(m, amt);
  pageCipherEncodePage(*m->reader, static_cast<const uint8_t*>(buf), pgno, encoded);
  return RealWrite(f, encoded, amt, off);
}

// ---- temporary files -----------------------------------------------------

// Temporary files (statement journals, temporary databases, sorter spills)
// never outlive their connection: XOR them with a private random key by
// position so that no clear page lands on disk.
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

// ---- the io methods ------------------------------------------------------

int xClose(sqlite3_file* file) {
  CipherFile* f = AsCipher(file);
  if (f->kind == FileKind::kMain) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(f->name);
  }
  if (f->kind == FileKind::kJournal && f->owner != nullptr && f->owner->main != nullptr) {
    f->owner->main->restoring = false;
  }
  int rc = f->real->pMethods != nullptr ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  delete f->main;
  delete f->assembly;
  WipeBytes(f->temp_key, sizeof(f->temp_key));
  return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
  CipherFile* f = AsCipher(file);
  switch (f->kind) {
    case FileKind::kMain: return MainRead(f, buf, amt, off);
    case FileKind::kWal: return WalRead(f, buf, amt, off);
    case FileKind::kJournal: return JournalRead(f, buf, amt, off);
    case FileKind::kTemp: return TempRead(f, buf, amt, off);
    case FileKind::kOther: break;
  }
  return RealRead(f, buf, amt, off);
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
  CipherFile* f = AsCipher(file);
  switch (f->kind) {
    case FileKind::kMain: return MainWrite(f, buf, amt, off);
    case FileKind::kWal: return WalWrite(f, buf, amt, off);
    case FileKind::kJournal: return JournalWrite(f, buf, amt, off);
    case FileKind::kTemp: return TempWrite(f, buf, amt, off);
    case FileKind::kOther: break;
  }
  return RealWrite(f, buf, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
  CipherFile* f = AsCipher(file);
  if (f->kind == FileKind::kJournal && f->owner != nullptr && f->owner->main != nullptr) {
    f->owner->main->restoring = false;
  }
  return f->real->pMethods->xTruncate(f->real, size);
}
int xSync(sqlite3_file* file, int flags) {
  return AsCipher(file)->real->pMethods->xSync(AsCipher(file)->real, flags);
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return AsCipher(file)->real->pMethods->xFileSize(AsCipher(file)->real, size);
}
int xLock(sqlite3_file* file, int level) {
  CipherFile* f = AsCipher(file);
  const int rc = f->real->pMethods->xLock(f->real, level);
  if (rc == SQLITE_OK && level > f->lock_level) f->lock_level = level;
  return rc;
}
int xUnlock(sqlite3_file* file, int level) {
  CipherFile* f = AsCipher(file);
  const int rc = f->real->pMethods->xUnlock(f->real, level);
  if (rc == SQLITE_OK) f->lock_level = level;
  return rc;
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
  return AsCipher(file)->real->pMethods->xCheckReservedLock(AsCipher(file)->real, out);
}

bool EqualsNoCase(const char* a, const char* b) {
  return a != nullptr && sqlite3_stricmp(a, b) == 0;
}

int KeyPragma(CipherFile* f, char** args);

int xFileControl(sqlite3_file* file, int op, void* arg) {
  CipherFile* f = AsCipher(file);
  if (op == SQLITE_FCNTL_PRAGMA && f->kind == FileKind::kMain) {
    const int rc = KeyPragma(f, static_cast<char**>(arg));
    if (rc != SQLITE_NOTFOUND) return rc;
  }
  if (op == SQLITE_FCNTL_PRAGMA && f->kind == FileKind::kMain && f->main->encrypted()) {
    // The page size of an encrypted file is the cipher's: a "page_size"
    // pragma must not make VACUUM rebuild it at another size.
    char** args = static_cast<char**>(arg);
    if (EqualsNoCase(args[1], "page_size") && args[2] != nullptr && RealSize(f) > 0) {
      return SQLITE_OK;
    }
  }
  if (op == SQLITE_FCNTL_VFSNAME) {
    char** out = static_cast<char**>(arg);
    int rc = f->real->pMethods->xFileControl(f->real, op, arg);
    if (rc == SQLITE_OK && *out != nullptr) {
      char* joined = sqlite3_mprintf("%s/%z", kCipherVfsName, *out);
      *out = joined;
    } else {
      *out = sqlite3_mprintf("%s", kCipherVfsName);
      rc = SQLITE_OK;
    }
    return rc;
  }
  return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file* file) {
  return AsCipher(file)->real->pMethods->xSectorSize(AsCipher(file)->real);
}
int xDeviceCharacteristics(sqlite3_file* file) {
  return AsCipher(file)->real->pMethods->xDeviceCharacteristics(AsCipher(file)->real);
}
int xShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  sqlite3_file* r = AsCipher(file)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, page, size, extend, out)
                                    : SQLITE_IOERR_SHMMAP;
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* r = AsCipher(file)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmLock(r, offset, n, flags)
                                    : SQLITE_IOERR_SHMLOCK;
}
void xShmBarrier(sqlite3_file* file) {
  sqlite3_file* r = AsCipher(file)->real;
  if (r->pMethods->iVersion >= 2) r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* file, int del) {
  sqlite3_file* r = AsCipher(file)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmUnmap(r, del) : SQLITE_OK;
}

// Version 2: no memory mapping, so the engine never sees a stored page.
const sqlite3_io_methods kMethods = {
    2,         xClose,      xRead,        xWrite,           xTruncate,
    xSync,     xFileSize,   xLock,        xUnlock,          xCheckReservedLock,
    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
    xShmBarrier, xShmUnmap,  nullptr,      nullptr};

FileKind KindOf(const char* name, int flags) {
  if (flags & SQLITE_OPEN_MAIN_DB) return name != nullptr && *name != 0 ? FileKind::kMain
                                                                        : FileKind::kTemp;
  if (flags & SQLITE_OPEN_WAL) return FileKind::kWal;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return FileKind::kJournal;
  if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
               SQLITE_OPEN_TRANSIENT_DB)) {
    return FileKind::kTemp;
  }
  return name == nullptr ? FileKind::kTemp : FileKind::kOther;
}

// The key bytes of a "key" (text) or "hexkey" (hexadecimal) value.
bool KeyBytes(const char* text, const char* hex, std::string* key) {
  key->clear();
  if (text != nullptr) {
    *key = text;
    return true;
  }
  const size_t n = std::strlen(hex);
  if (n % 2 != 0) return false;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < n; i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    key->push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

// Keys the main file with `key` and the URI parameters of its name.
int KeyFile(CipherFile* f, const std::string& key) {
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(key.data()),
                              static_cast<int>(key.size()));
  const char* name = f->name;
  int rc = pageCipherParseUri(cipher.get(), [name](const char* p) {
    return sqlite3_uri_parameter(name, p);
  });
  if (rc != SQLITE_OK) return rc;
  if (cipher->flags & kCipherSaltGiven) pageCipherDeriveKey(cipher.get());
  return InstallCipher(f, std::move(cipher));
}

// "key" or "hexkey" of a URI file name keys the file as it opens.
int KeyFromUri(CipherFile* f) {
  const char* text = sqlite3_uri_parameter(f->name, "key");
  const char* hex = sqlite3_uri_parameter(f->name, "hexkey");
  if (text == nullptr && hex == nullptr) return SQLITE_OK;
  if (text != nullptr && hex != nullptr) return SQLITE_MISUSE;
  std::string key;
  int rc = KeyBytes(text, hex, &key) ? SQLITE_OK : SQLITE_MISUSE;
  if (rc == SQLITE_OK && !key.empty()) {
    rc = KeyFile(f, key);
    if (rc == kCipherNotADatabase) rc = SQLITE_OK;  // the engine reports it on first read
  }
  WipeBytes(key.data(), key.size());
  return rc;
}

// "PRAGMA key", "hexkey" and "textkey" key an existing file before its first
// read (mostly typed in the sqlite3 shell). A new file takes its key from
// the file name instead, which lets the engine reserve room for nonce and
// tag; re-keying runs whole transactions, which a pragma being compiled
// cannot, so the re-key pragmas only say where to go.
int KeyPragma(CipherFile* f, char** args) {
  const char* pragma = args[1];
  const char* value = args[2];
  const bool hex = sqlite3_stricmp(pragma, "hexkey") == 0;
  if (hex || sqlite3_stricmp(pragma, "key") == 0 || sqlite3_stricmp(pragma, "textkey") == 0) {
    if (value == nullptr) return SQLITE_NOTFOUND;
    std::string key;
    if (!KeyBytes(hex ? nullptr : value, hex ? value : nullptr, &key)) {
      args[0] = sqlite3_mprintf("%s: not hexadecimal bytes", pragma);
      return SQLITE_ERROR;
    }
    int rc = SQLITE_OK;
    if (key.empty()) {
      f->main->SetPlain();
    } else if (RealSize(f) == 0) {
      args[0] = sqlite3_mprintf("a new encrypted file takes its key in its name: "
                                "file:NAME?vfs=%s&key=...", kCipherVfsName);
      rc = SQLITE_ERROR;
    } else {
      rc = KeyFile(f, key);
      if (rc == kCipherAuth) args[0] = sqlite3_mprintf("wrong key, or not an encrypted diary");
      if (rc == kCipherNotADatabase) rc = SQLITE_OK;  // the engine reports it on first read
    }
    WipeBytes(key.data(), key.size());
    return rc;
  }
  if (sqlite3_stricmp(pragma, "rekey") == 0 || sqlite3_stricmp(pragma, "hexrekey") == 0 ||
      sqlite3_stricmp(pragma, "textrekey") == 0) {
    args[0] = sqlite3_mprintf("%s is not available as a pragma; re-key through the program",
                              pragma);
    return SQLITE_ERROR;
  }
  return SQLITE_NOTFOUND;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  CipherFile* f = AsCipher(file);
  std::memset(f, 0, sizeof(CipherFile));
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(CipherFile));
  f->kind = KindOf(name, flags);
  f->name = name;
  f->assembly_offset = -1;
  f->last_number_offset = -1;
  if (f->kind == FileKind::kWal || f->kind == FileKind::kJournal) {
    const char* db_name = sqlite3_filename_database(name);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(db_name);
    if (it != Registry().end()) f->owner = it->second;
  }
  if (f->owner != nullptr && !f->owner->main->encrypted() && LooksEncrypted(f->owner)) {
    // Without the key the log's checksums cannot be checked: recovering or
    // rolling it back would throw committed pages away.
    return SQLITE_NOTADB;
  }
  if (f->kind == FileKind::kTemp) cipherRandomBytes(f->temp_key, sizeof(f->temp_key));
  int rc = g_base->xOpen(g_base, name, f->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
    f->real->pMethods = nullptr;
    return rc;
  }
  f->base.pMethods = &kMethods;
  if (f->kind == FileKind::kMain) {
    f->main = new (std::nothrow) MainState();
    if (f->main == nullptr) {
      xClose(file);
      f->base.pMethods = nullptr;
      return SQLITE_NOMEM;
    }
    {
      std::lock_guard<std::mutex> lock(RegistryMutex());
      Registry()[name] = f;
    }
    rc = KeyFromUri(f);
  } else if (f->owner != nullptr && f->owner->main->encrypted()) {
    rc = f->kind == FileKind::kWal ? CheckLogFormat(f) : CheckJournalFormat(f);
  }
  if (rc != SQLITE_OK) {
    xClose(file);
    f->base.pMethods = nullptr;
  }
  return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_base->xDelete(g_base, name, sync_dir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_base->xFullPathname(g_base, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { g_base->xDlError(g_base, n, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return g_base->xDlSym(g_base, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) { g_base->xDlClose(g_base, handle); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) {
  return g_base->xGetLastError != nullptr ? g_base->xGetLastError(g_base, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64 != nullptr) {
    return g_base->xCurrentTimeInt64(g_base, out);
  }
  double now = 0;
  int rc = g_base->xCurrentTime(g_base, &now);
  *out = static_cast<sqlite3_int64>(now * 86400000.0);
  return rc;
}

}  // namespace

sqlite3_vfs* BaseVfs() { return g_base; }

int MainState::PageSize() const {
  if (reader != nullptr && reader->page_size != 0) return reader->page_size;
  if (writer != nullptr) return writer->page_size;
  return 0;
}

void MainState::SetPlain() {
  reader = writer = nullptr;
  current.reset();
  next.reset();
  restoring = false;
}

void MainState::SetKeyed(std::unique_ptr<PageCipher> cipher) {
  next.reset();
  current = std::move(cipher);
  reader = writer = current.get();
  restoring = false;
}

CipherFile* MainFileOf(sqlite3* db, const char* schema) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods != &kMethods) {
    return nullptr;
  }
  CipherFile* f = AsCipher(file);
  return f->kind == FileKind::kMain ? f : nullptr;
}

}  // namespace cipher_internal

int RegisterCipherVfs() {
  using namespace cipher_internal;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (sqlite3_vfs_find(kCipherVfsName) != nullptr) return SQLITE_OK;
  int rc = sqlite3_initialize();
  if (rc != SQLITE_OK) return rc;
  g_base = sqlite3_vfs_find("unix");
  if (g_base == nullptr) g_base = sqlite3_vfs_find(nullptr);
  if (g_base == nullptr) return SQLITE_ERROR;
  std::memset(&g_vfs, 0, sizeof(g_vfs));
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = static_cast<int>(sizeof(CipherFile)) + g_base->szOsFile;
  g_vfs.mxPathname = g_base->mxPathname;
  g_vfs.zName = kCipherVfsName;
  g_vfs.xOpen = xOpen;
  g_vfs.xDelete = xDelete;
  g_vfs.xAccess = xAccess;
  g_vfs.xFullPathname = xFullPathname;
  g_vfs.xDlOpen = xDlOpen;
  g_vfs.xDlError = xDlError;
  g_vfs.xDlSym = xDlSym;
  g_vfs.xDlClose = xDlClose;
  g_vfs.xRandomness = xRandomness;
  g_vfs.xSleep = xSleep;
  g_vfs.xCurrentTime = xCurrentTime;
  g_vfs.xGetLastError = xGetLastError;
  g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
  return sqlite3_vfs_register(&g_vfs, 0);
}

void sqlite3_activate_see(const char*) {}

}  // namespace quorvane
