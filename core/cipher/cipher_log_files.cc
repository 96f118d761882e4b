// The WAL and the rollback journal of an encrypted file: the page images in
// them are encoded, the engine's own headers and checksums are not.
#include <cstring>
#include <new>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_logs.h"
#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {
namespace {

constexpr int kWalHeaderSize = 32;
constexpr int kWalFrameHeaderSize = 24;

MainState* OwnerState(CipherFile* f) {
  return f->owner != nullptr && f->owner->main != nullptr && f->owner->main->encrypted()
             ? f->owner->main
             : nullptr;
}

// The page number stored before a page image.
uint32_t StoredNumber(CipherFile* f, sqlite3_int64 number_offset) {
  uint8_t raw[4] = {};
  if (RealRead(f, raw, 4, number_offset) != SQLITE_OK) return 0;
  return LoadBe32(raw);
}

// The page number of an image being written: the one this file object just
// wrote in front of it. Reads never use it, because other connections
// rewrite the log once it restarts.
uint32_t WrittenNumber(CipherFile* f, sqlite3_int64 number_offset) {
  if (f->last_number_offset == number_offset) return f->last_number;
  return StoredNumber(f, number_offset);
}

// A whole frame read. The engine reads whole frames in two places: while it
// recovers the log (the header first, then frame after frame, checking salt
// and running checksum), and at a commit that rewrote a page it had already
// logged in the same transaction, when it reads its own frames back from the
// first rewritten one to compute their checksums again (after reading the
// checksums of the frame before them). Frames written after such a rewrite
// carry no salt until then. Either way the engine checksums the page it
// reads, so the page is decoded whatever its header holds.
//
// Recovery ends the log at the first frame that does not check out, as the
// engine does for a plain database: frames that did not land whole before a
// cut (at synchronous NORMAL they land in any order) are the end of the log,
// not damage. A frame whose page does not authenticate is handed over with
// its salt turned, so that the engine ends the log right there.
int FrameRead(CipherFile* f, MainState* m, uint8_t* frame, sqlite3_int64 off, int size) {
  const bool following = f->recovery_next == off;
  f->recovery_next = -1;
  const uint32_t pgno = LoadBe32(frame);
  if (pgno != 0 && DecodeStoredPage(m, frame + kWalFrameHeaderSize, pgno) == SQLITE_OK) {
    if (following) f->recovery_next = off + size + kWalFrameHeaderSize;
    return SQLITE_OK;
  }
  if (!following) return SQLITE_IOERR_DATA;  // a frame this transaction wrote
  for (int i = 8; i < 16; ++i) frame[i] = static_cast<uint8_t>(~frame[i]);
  std::memset(frame + kWalFrameHeaderSize, 0, static_cast<size_t>(size));
  for (PageCipher* c : {m->reader, m->writer}) {
    if (c != nullptr) c->error = 0;  // the end of the log, not a failed read
  }
  return SQLITE_OK;
}

}  // namespace

int WalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);
  auto* p = static_cast<uint8_t*>(buf);
  // Only a read of the header followed by frame after frame is a recovery.
  const sqlite3_int64 following = f->recovery_next;
  f->recovery_next = -1;
  if (rc == SQLITE_OK && off == 0 && amt >= kWalHeaderSize) f->recovery_next = kWalHeaderSize;
  if (rc != SQLITE_OK || m == nullptr || off < kWalHeaderSize) return rc;
  const int size = m->PageSize();
  if (size == 0) return rc;
  const int frame_size = size + kWalFrameHeaderSize;
  const sqlite3_int64 within = (off - kWalHeaderSize) % frame_size;
  if (within == kWalFrameHeaderSize && amt == size) {
    const uint32_t pgno = StoredNumber(f, off - kWalFrameHeaderSize);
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
    f->recovery_next = following;
    return FrameRead(f, m, p, off, size);
  }
  if (within >= kWalFrameHeaderSize && within + amt <= frame_size) {
    // Part of a page (the engine reads pages at the size it believes the
    // file has, which can differ until it has read page 1): decode the
    // whole page and hand out the part.
    const sqlite3_int64 data_start = off - within + kWalFrameHeaderSize;
    if (m->scratch.size() < static_cast<size_t>(size)) m->scratch.resize(static_cast<size_t>(size));
    rc = RealRead(f, m->scratch.data(), size, data_start);
    if (rc != SQLITE_OK) return rc;
    rc = DecodeStoredPage(m, m->scratch.data(), StoredNumber(f, data_start - kWalFrameHeaderSize));
    if (rc != SQLITE_OK) return rc;
    std::memcpy(p, m->scratch.data() + (off - data_start), static_cast<size_t>(amt));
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
    const uint32_t pgno = WrittenNumber(f, frame_start);
    if (!LeavesRoomForNonceAndTag(in, pgno)) return SQLITE_IOERR_WRITE;
    uint8_t* encoded = EncodeBuffer(m, size);
    pageCipherEncodePage(*cipher, in, pgno, encoded);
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
  const uint32_t pgno = WrittenNumber(f, frame_start);
  if (!LeavesRoomForNonceAndTag(f->assembly->data(), pgno)) return SQLITE_IOERR_WRITE;
  uint8_t* encoded = EncodeBuffer(m, size);
  pageCipherEncodePage(*cipher, f->assembly->data(), pgno, encoded);
  return RealWrite(f, encoded, size, data_start);
}

// Page images sit after a 4-byte page number in records of size + 8 bytes
// that start on a sector boundary, so their offsets are 4 modulo 8; header
// fields of that alignment are only 4 bytes long.
namespace {

bool IsJournalPage(sqlite3_int64 off, int amt, int size) {
  return size != 0 && amt == size && off % 8 == 4;
}

}  // namespace

// Playback reads a segment's header (its magic, then its 4-byte fields),
// then each record: page number, image, checksum. It ends at the first
// record whose checksum, over the clear image, fails: that is how the
// engine finds a record a crash tore. A record whose image does not
// authenticate is torn the same way; it is handed over as zeros, and its
// checksum as one that cannot match them, so that playback ends there.
int JournalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);
  auto* p = static_cast<uint8_t*>(buf);
  if (rc != SQLITE_OK || m == nullptr) return rc;
  if (amt == 8 && std::memcmp(p, kJournalMagic, 8) == 0) f->segment_at = off;
  if (amt == 4 && off == f->segment_at + 12) f->segment_checksum_init = LoadBe32(p);
  if (amt == 4 && off == f->failed_checksum_at) {
    StoreBe32(p, f->segment_checksum_init ^ 1);  // the checksum of zeros is the seed
    f->failed_checksum_at = -1;
    return rc;
  }
  if (!IsJournalPage(off, amt, m->PageSize())) return rc;
  m->restoring = true;  // playback writes this image back under the key it was saved with
  if (m->reader == nullptr) return rc;
  const uint32_t pgno = StoredNumber(f, off - 4);
  if (pgno == 0 || DecodeWith(*m->reader, p, pgno)) return rc;
  m->reader->error = 0;  // the end of playback, not a failed read
  std::memset(p, 0, static_cast<size_t>(amt));
  f->failed_checksum_at = off + amt;
  return rc;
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
  const uint32_t pgno = WrittenNumber(f, off - 4);
  uint8_t* encoded = EncodeBuffer(m, amt);
  pageCipherEncodePage(*m->reader, static_cast<const uint8_t*>(buf), pgno, encoded);
  return RealWrite(f, encoded, amt, off);
}

}  // namespace quorvane::cipher_internal
