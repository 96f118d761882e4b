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

// A frame the engine's recovery ends at (its tag fails, or its header's
// salt or checksum does not match) is normally the end of the log: the torn
// end of an unfinished transaction, or frames an unfinished transaction
// left beyond it (same salt, checksums that no longer chain). It is damage
// to committed data only when it must predate a later commit: a whole later
// transaction, every frame of it valid under the key and chained to the
// stored checksums of the frame before it, after the commit frame that
// closes the damaged frame's own transaction (unsynced frames of one
// transaction land on disk in any order; the engine syncs the log at each
// commit unless told otherwise). Then an I/O error instead of silently
// ending the log.
int DamagedFrameDuringRecovery(CipherFile* f, MainState* m, const uint8_t* wal_header,
                               sqlite3_int64 damaged_at, int size) {
  const sqlite3_int64 file_size = RealSize(f);
  const int frame_size = size + kWalFrameHeaderSize;
  const bool big_endian = (LoadBe32(wal_header) & 1) != 0;
  std::vector<uint8_t> frame(static_cast<size_t>(frame_size));
  std::vector<uint8_t> clear(static_cast<size_t>(size));
  uint32_t previous_sums[2] = {0, 0};
  if (RealRead(f, frame.data(), kWalFrameHeaderSize, damaged_at) != SQLITE_OK) return SQLITE_OK;
  previous_sums[0] = LoadBe32(frame.data() + 16);
  previous_sums[1] = LoadBe32(frame.data() + 20);
  bool own_closed =
      std::memcmp(wal_header + 16, frame.data() + 8, 8) == 0 && LoadBe32(frame.data() + 4) != 0;
  bool span_whole = true;
  int rc = SQLITE_OK;
  for (sqlite3_int64 at = damaged_at + frame_size; at + frame_size <= file_size; at += frame_size) {
    if (RealRead(f, frame.data(), frame_size, at) != SQLITE_OK) break;
    const uint32_t pgno = LoadBe32(frame.data());
    const bool commit = LoadBe32(frame.data() + 4) != 0;
    bool whole = pgno != 0 && std::memcmp(wal_header + 16, frame.data() + 8, 8) == 0;
    if (whole) {
      std::memcpy(clear.data(), frame.data() + kWalFrameHeaderSize, static_cast<size_t>(size));
      whole = false;
      for (PageCipher* c : {m->reader, m->writer}) {
        if (c == nullptr || whole) continue;
        const int error = c->error;  // a judgement, not a failed read
        whole = DecodeWith(*c, clear.data(), pgno);
        c->error = error;
      }
    }
    if (whole && at != damaged_at + frame_size) {
      uint32_t sums[2] = {previous_sums[0], previous_sums[1]};
      WalChecksum(big_endian, frame.data(), 8, sums);
      WalChecksum(big_endian, clear.data(), size, sums);
      whole = sums[0] == LoadBe32(frame.data() + 16) && sums[1] == LoadBe32(frame.data() + 20);
    }
    previous_sums[0] = LoadBe32(frame.data() + 16);
    previous_sums[1] = LoadBe32(frame.data() + 20);
    span_whole = span_whole && whole;
    if (!commit) continue;
    if (own_closed && span_whole) {
      rc = SQLITE_IOERR_DATA;
      break;
    }
    own_closed = true;
    span_whole = true;
  }
  WipeBytes(clear.data(), clear.size());
  return rc;
}

// A whole frame read. The engine reads whole frames in two places: while it
// recovers the log (the header first, then frame after frame, checking salt
// and running checksum), and at a commit that rewrote a page it had already
// logged in the same transaction, when it reads its own frames back from the
// first rewritten one to compute their checksums again (after reading the
// checksums of the frame before them). Frames written after such a rewrite
// carry no salt until then. Either way the engine checksums the page it
// reads, so the page is decoded whatever its header holds. While following
// a recovery the frame is also checked as the engine will check it, so that
// the frame where recovery ends is known here.
int FrameRead(CipherFile* f, MainState* m, uint8_t* frame, sqlite3_int64 off, int size) {
  const bool following = f->recovery_next == off;
  f->recovery_next = -1;
  const uint32_t pgno = LoadBe32(frame);
  const bool decoded =
      pgno != 0 && DecodeStoredPage(m, frame + kWalFrameHeaderSize, pgno) == SQLITE_OK;
  if (!following) return decoded ? SQLITE_OK : SQLITE_IOERR_DATA;
  uint8_t header[kWalHeaderSize];
  if (RealRead(f, header, kWalHeaderSize, 0) != SQLITE_OK) return SQLITE_OK;
  const bool big_endian = (LoadBe32(header) & 1) != 0;
  bool whole = decoded && std::memcmp(header + 16, frame + 8, 8) == 0;
  if (whole) {
    uint32_t sums[2] = {f->recovery_sums[0], f->recovery_sums[1]};
    WalChecksum(big_endian, frame, 8, sums);
    WalChecksum(big_endian, frame + kWalFrameHeaderSize, size, sums);
    whole = sums[0] == LoadBe32(frame + 16) && sums[1] == LoadBe32(frame + 20);
    f->recovery_sums[0] = sums[0];
    f->recovery_sums[1] = sums[1];
  }
  if (whole) {
    f->recovery_next = off + size + kWalFrameHeaderSize;
    return SQLITE_OK;
  }
  return DamagedFrameDuringRecovery(f, m, header, off, size);
}

}  // namespace

int WalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);
  auto* p = static_cast<uint8_t*>(buf);
  // Only a read of the header followed by frame after frame is a recovery.
  const sqlite3_int64 following = f->recovery_next;
  f->recovery_next = -1;
  if (rc == SQLITE_OK && off == 0 && amt >= kWalHeaderSize) {
    f->recovery_next = kWalHeaderSize;
    f->recovery_sums[0] = LoadBe32(p + 24);
    f->recovery_sums[1] = LoadBe32(p + 28);
  }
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

int JournalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  int rc = RealRead(f, buf, amt, off);
  MainState* m = OwnerState(f);
  if (rc != SQLITE_OK || m == nullptr || !IsJournalPage(off, amt, m->PageSize())) return rc;
  m->restoring = true;  // playback writes this image back under the key it was saved with
  if (m->reader == nullptr) return rc;
  const uint32_t pgno = StoredNumber(f, off - 4);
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
  const uint32_t pgno = WrittenNumber(f, off - 4);
  uint8_t* encoded = EncodeBuffer(m, amt);
  pageCipherEncodePage(*m->reader, static_cast<const uint8_t*>(buf), pgno, encoded);
  return RealWrite(f, encoded, amt, off);
}

}  // namespace quorvane::cipher_internal
