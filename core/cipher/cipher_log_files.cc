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
             ? f->owner->main : nullptr;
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
// salt or checksum does not match): the torn end of an unfinished
// transaction, unless its damage must predate a later commit. Frames that
// have not been synced land on disk in any order, so the commit frame of
// the damaged frame's own transaction proves nothing; a second valid commit
// frame of the same log generation is a later transaction, written after
// the first commit was synced (the engine syncs the log at each commit
// unless told otherwise). Then committed data is damaged: an I/O error
// instead of silently ending the log.
int DamagedFrameDuringRecovery(CipherFile* f, MainState* m, const uint8_t* wal_header,
                               sqlite3_int64 off, int size) {
  const sqlite3_int64 file_size = RealSize(f);
  const int frame_size = size + kWalFrameHeaderSize;
  std::vector<uint8_t> later(static_cast<size_t>(frame_size));
  int commits = 0;
  for (sqlite3_int64 at = off + frame_size; at + frame_size <= file_size; at += frame_size) {
    if (RealRead(f, later.data(), frame_size, at) != SQLITE_OK) break;
    if (std::memcmp(wal_header + 16, later.data() + 8, 8) != 0) continue;
    const uint32_t pgno = LoadBe32(later.data());
    const uint32_t commit_size = LoadBe32(later.data() + 4);
    if (pgno == 0 || commit_size == 0) continue;
    for (PageCipher* c : {m->reader, m->writer}) {
      if (c != nullptr &&
          pageCipherVerifyPage(*c, later.data() + kWalFrameHeaderSize, pgno)) {
        if (++commits == 2) return SQLITE_IOERR_DATA;
        break;
      }
    }
  }
  return SQLITE_OK;
}

// A whole frame read while the engine recovers the log. It is decoded, and
// checked as the engine will check it (salt, then the running checksum over
// the clear frame), so that the frame where recovery ends is known here.
int RecoveryRead(CipherFile* f, MainState* m, uint8_t* frame, sqlite3_int64 off, int size) {
  uint8_t header[kWalHeaderSize];
  if (RealRead(f, header, kWalHeaderSize, 0) != SQLITE_OK) return SQLITE_OK;
  const bool big_endian = (LoadBe32(header) & 1) != 0;
  if (off == kWalHeaderSize) {
    f->recovery_sums[0] = LoadBe32(header + 24);
    f->recovery_sums[1] = LoadBe32(header + 28);
    f->recovery_next = off;
  }
  const bool chain_known = f->recovery_next == off;
  const uint32_t pgno = LoadBe32(frame);
  bool whole = pgno != 0 && std::memcmp(header + 16, frame + 8, 8) == 0 &&
               DecodeStoredPage(m, frame + kWalFrameHeaderSize, pgno) == SQLITE_OK;
  if (whole && chain_known) {
    uint32_t sums[2] = {f->recovery_sums[0], f->recovery_sums[1]};
    WalChecksum(big_endian, frame, 8, sums);
    WalChecksum(big_endian, frame + kWalFrameHeaderSize, size, sums);
    whole = sums[0] == LoadBe32(frame + 16) && sums[1] == LoadBe32(frame + 20);
    f->recovery_sums[0] = sums[0];
    f->recovery_sums[1] = sums[1];
    f->recovery_next = off + size + kWalFrameHeaderSize;
  }
  if (whole) return SQLITE_OK;
  f->recovery_next = -1;
  return DamagedFrameDuringRecovery(f, m, header, off, size);
}

}  // namespace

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
  if (within == 0 && amt == frame_size) return RecoveryRead(f, m, p, off, size);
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
