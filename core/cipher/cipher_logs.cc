/*
 * Reads the layout of the engine's WAL and rollback journal directly from the file, to tell
 * whether a log would be played back, which checksum format it was written in, and where page 1
 * would come from after recovery. The functions that take a file descriptor read it with ReadAt
 * and never close it. To judge a log, one page is decoded with DecodeCopy, which leaves the
 * cipher's error state as it was. The engine's checksums are then recomputed over the stored bytes
 * and over the clear ones, and the result tells the two formats apart.
 */
#include "core/cipher/cipher_logs.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/cipher/crypto_bytes.h"

namespace quorvane::cipher_internal {

// Short reads continue where they stopped; a pread returning 0 at end of file, or an error, ends
// with false, possibly after part of out was filled.
bool ReadAt(int fd, uint8_t* out, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pread(fd, out, size, offset);
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool DecodeCopy(PageCipher& cipher, const uint8_t* stored, uint32_t pgno,
                std::vector<uint8_t>* clear) {
  clear->assign(stored, stored + cipher.page_size);
  // Saving and restoring the error keeps a failed tag here from counting as a failed read on the
  // cipher.
  const int error = cipher.error;
  const bool ok = pageCipherDecodePage(cipher, clear->data(), pgno);
  cipher.error = error;
  // On success the reserve bytes are zeroed, as the VFS hands pages to the engine, so checksums
  // computed here match the engine's.
  if (ok) std::memset(clear->data() + cipher.page_size - kPageReserve, 0, kPageReserve);
  return ok;
}

namespace {

constexpr int kWalHeaderSize = 32;
constexpr int kWalFrameHeaderSize = 24;

bool IsPowerOfTwoIn(uint32_t v, uint32_t low, uint32_t high) {
  // v & (v - 1) clears the lowest set bit, so it is zero only for a single set bit: 4096 passes,
  // 3072 does not.
  return v >= low && v <= high && (v & (v - 1)) == 0;
}

// The WAL's header when it is one the engine accepts.
bool ReadWalHeader(int fd, uint8_t header[kWalHeaderSize]) {
  if (!ReadAt(fd, header, kWalHeaderSize, 0)) return false;
  const uint32_t magic = LoadBe32(header);
  // The magic's low bit is masked off here; below it picks the checksum's byte order.
  if ((magic & 0xfffffffe) != 0x377f0682 || LoadBe32(header + 4) != 3007000) return false;
  if (!IsPowerOfTwoIn(LoadBe32(header + 8), kMinPageSize, kMaxPageSize)) return false;
  uint32_t sums[2] = {0, 0};
  // The header checksum covers its first 24 bytes and is stored in its last 8.
  WalChecksum((magic & 1) != 0, header, 24, sums);
  return sums[0] == LoadBe32(header + 24) && sums[1] == LoadBe32(header + 28);
}

}  // namespace

void WalChecksum(bool big_endian, const uint8_t* data, int size, uint32_t sums[2]) {
  uint32_t s1 = sums[0], s2 = sums[1];
  // Eight bytes per step; a tail shorter than eight is not summed. The sums carry in and out, so
  // calls chain over header, frame header and page as the engine does.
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
  // Samples one byte every 200, counting down from page_size - 200 while the index stays above 0:
  // for 4096 that is offsets 3896, 3696, … 96, twenty bytes.
  for (int i = page_size - 200; i > 0; i -= 200) sum += page[i];
  return sum;
}

LogFormat JudgeWal(int fd, PageCipher& cipher) {
  const int size = cipher.page_size;
  uint8_t header[32];
  if (size == 0 || !ReadAt(fd, header, sizeof(header), 0)) return LogFormat::kNothingToLose;
  const uint32_t magic = LoadBe32(header);
  if ((magic & 0xfffffffe) != 0x377f0682) return LogFormat::kNothingToLose;
  const bool big_endian = (magic & 1) != 0;
  uint32_t sums[2] = {0, 0};
  WalChecksum(big_endian, header, 24, sums);
  if (sums[0] != LoadBe32(header + 24) || sums[1] != LoadBe32(header + 28)) {
    return LogFormat::kNothingToLose;  // every engine resets a log with a bad header
  }
  // A valid header whose page size differs from the cipher's is not judged further and is refused
  // as unknown.
  if (LoadBe32(header + 8) != static_cast<uint32_t>(size)) return LogFormat::kUnknown;
  std::vector<uint8_t> frame(static_cast<size_t>(size) + 24);
  // The first frame starts right after the 32-byte header; its bytes 8 to 15 must repeat the
  // header's salt at 16 to 23.
  if (!ReadAt(fd, frame.data(), frame.size(), 32) ||
      std::memcmp(header + 16, frame.data() + 8, 8) != 0) {
    return LogFormat::kNothingToLose;  // no frame of this generation
  }
  const uint32_t pgno = LoadBe32(frame.data());
  // The sums after the header, kept so that the clear-page check below starts from the same point.
  const uint32_t first[2] = {sums[0], sums[1]};
  // First try: chain over the frame header's first 8 bytes and the stored page; a match means the
  // checksums were taken over encrypted pages.
  WalChecksum(big_endian, frame.data(), 8, sums);
  WalChecksum(big_endian, frame.data() + 24, size, sums);
  if (sums[0] == LoadBe32(frame.data() + 16) && sums[1] == LoadBe32(frame.data() + 20)) {
    return LogFormat::kCodecHooks;
  }
  std::vector<uint8_t> clear;
  // Page number 0 ends the judgement, and so does a tag that fails under this key.
  if (pgno == 0 || !DecodeCopy(cipher, frame.data() + 24, pgno, &clear)) return LogFormat::kUnknown;
  sums[0] = first[0];
  sums[1] = first[1];
  WalChecksum(big_endian, frame.data(), 8, sums);
  WalChecksum(big_endian, clear.data(), size, sums);
  const bool ours =
      sums[0] == LoadBe32(frame.data() + 16) && sums[1] == LoadBe32(frame.data() + 20);
  WipeBytes(clear.data(), clear.size());
  return ours ? LogFormat::kOurs : LogFormat::kUnknown;
}

LogFormat JudgeJournal(int fd, PageCipher& cipher) {
  uint8_t header[28];
  if (!ReadAt(fd, header, sizeof(header), 0) || std::memcmp(header, kJournalMagic, 8) != 0) {
    return LogFormat::kNothingToLose;  // not hot: no engine plays it back
  }
  // The seed sits at 12, the sector size at 20 and the page size at 24; the first record starts
  // one sector in, as page number, image, then checksum.
  const uint32_t init = LoadBe32(header + 12);
  const uint32_t sector = LoadBe32(header + 20);
  const int size = static_cast<int>(LoadBe32(header + 24));
  if (sector < 32 || sector > 65536 || size != cipher.page_size) return LogFormat::kUnknown;
  std::vector<uint8_t> record(static_cast<size_t>(size) + 8);
  if (!ReadAt(fd, record.data(), record.size(), sector)) return LogFormat::kNothingToLose;
  const uint32_t pgno = LoadBe32(record.data());
  const uint32_t stored = LoadBe32(record.data() + 4 + size);
  if (pgno == 0) return LogFormat::kNothingToLose;
  std::vector<uint8_t> clear;
  const bool decodes = DecodeCopy(cipher, record.data() + 4, pgno, &clear);
  // The clear-page checksum is tried first, so a page whose sampled bytes agree in both forms
  // counts as ours.
  const bool ours = decodes && JournalChecksum(init, clear.data(), size) == stored;
  WipeBytes(clear.data(), clear.size());
  if (ours) return LogFormat::kOurs;
  if (JournalChecksum(init, record.data() + 4, size) == stored) return LogFormat::kCodecHooks;
  return LogFormat::kUnknown;
}

bool JournalInForce(int fd) {
  uint8_t first = 0;
  // An empty file is not in force.
  return ReadAt(fd, &first, 1, 0) && first != 0;
}

bool WalInForce(int fd) {
  uint8_t header[kWalHeaderSize];
  return ReadWalHeader(fd, header);
}

JournalPlayback ReadJournal(int fd) {
  JournalPlayback journal;
  // The file size bounds the segments and counts the records of a first segment that leaves its
  // count open.
  const off_t end = lseek(fd, 0, SEEK_END);
  uint8_t header[28];
  if (!ReadAt(fd, header, sizeof(header), 0) || std::memcmp(header, kJournalMagic, 8) != 0) {
    return journal;
  }
  const uint32_t sector = LoadBe32(header + 20);
  const uint32_t size = LoadBe32(header + 24);
  if (!IsPowerOfTwoIn(sector, 32, 65536) || !IsPowerOfTwoIn(size, kMinPageSize, kMaxPageSize)) {
    return journal;  // the engine calls such a journal corrupt and plays nothing
  }
  journal.in_force = true;
  journal.original_pages = LoadBe32(header + 16);
  journal.page_size = static_cast<int>(size);
  const off_t record_size = static_cast<off_t>(size) + 8;
  // The page holding the byte at 1 GiB is never stored.
  const uint32_t lock_page = 0x40000000u / size + 1;
  // A segment needs a whole sector left before the end.
  for (off_t segment = 0; segment + static_cast<off_t>(sector) <= end;) {
    if (!ReadAt(fd, header, 16, segment) || std::memcmp(header, kJournalMagic, 8) != 0) break;
    uint32_t records = LoadBe32(header + 8);
    const uint32_t init = LoadBe32(header + 12);
    const off_t first = segment + sector;
    // Only the first segment may leave its count open; it is then as many whole records as fit:
    // first at 512, end 16384 and 4104-byte records give three.
    if (records == 0xffffffffu && segment == 0) {
      records = static_cast<uint32_t>((end - first) / record_size);
    }
    off_t at = first;
    for (uint32_t r = 0; r < records; ++r, at += record_size) {
      uint8_t number[4], checksum[4];
      // A record cut off by the file's end stops reading and keeps the records found so far.
      if (!ReadAt(fd, number, 4, at) || !ReadAt(fd, checksum, 4, at + 4 + size)) return journal;
      const uint32_t pgno = LoadBe32(number);
      if (pgno == 0 || pgno == lock_page) return journal;
      journal.records.push_back({pgno, at + 4, LoadBe32(checksum), init});
    }
    // Records ending at 8200 with 512-byte sectors put the next header at 8704.
    segment = (at + sector - 1) / sector * sector;  // the next header's sector
  }
  return journal;
}

int WalPageSize(int fd) {
  uint8_t header[kWalHeaderSize];
  return ReadWalHeader(fd, header) ? static_cast<int>(LoadBe32(header + 8)) : 0;
}

off_t FirstWalPage1(int fd) {
  uint8_t header[kWalHeaderSize];
  if (!ReadWalHeader(fd, header)) return -1;
  const off_t frame_size = static_cast<off_t>(LoadBe32(header + 8)) + kWalFrameHeaderSize;
  uint8_t frame[kWalFrameHeaderSize];
  for (off_t at = kWalHeaderSize; ReadAt(fd, frame, sizeof(frame), at); at += frame_size) {
    // A frame with another salt belongs to an earlier generation and ends the scan; checksums are
    // not checked here.
    if (std::memcmp(header + 16, frame + 8, 8) != 0) break;
    if (LoadBe32(frame) == 1) return at + kWalFrameHeaderSize;
  }
  return -1;
}

off_t WalPage1AfterRecovery(int fd, PageCipher& cipher) {
  uint8_t header[kWalHeaderSize];
  if (!ReadWalHeader(fd, header) || static_cast<int>(LoadBe32(header + 8)) != cipher.page_size) {
    return -1;
  }
  const int size = cipher.page_size;
  const bool big_endian = (LoadBe32(header) & 1) != 0;
  // The running sums start from the header's stored checksum, the chain recovery continues.
  uint32_t sums[2] = {LoadBe32(header + 24), LoadBe32(header + 28)};
  std::vector<uint8_t> frame(static_cast<size_t>(size) + kWalFrameHeaderSize);
  std::vector<uint8_t> clear;
  off_t newest_page1 = -1, committed_page1 = -1;
  for (off_t at = kWalHeaderSize; ReadAt(fd, frame.data(), frame.size(), at);
       at += static_cast<off_t>(frame.size())) {
    const uint32_t pgno = LoadBe32(frame.data());
    // Recovery stops at the first frame with page number 0, another salt or a failing tag, or with
    // a failing running checksum below.
    if (pgno == 0 || std::memcmp(header + 16, frame.data() + 8, 8) != 0 ||
        !DecodeCopy(cipher, frame.data() + kWalFrameHeaderSize, pgno, &clear)) {
      break;
    }
    WalChecksum(big_endian, frame.data(), 8, sums);
    WalChecksum(big_endian, clear.data(), size, sums);
    if (sums[0] != LoadBe32(frame.data() + 16) || sums[1] != LoadBe32(frame.data() + 20)) break;
    if (pgno == 1) newest_page1 = at + kWalFrameHeaderSize;
    // A nonzero field at 4 marks a commit frame; only then does the newest page 1 seen so far
    // count. Page 1, then a commit of page 3, then page 1 without a commit returns the first
    // image.
    if (LoadBe32(frame.data() + 4) != 0) committed_page1 = newest_page1;
  }
  WipeBytes(clear.data(), clear.size());
  return committed_page1;
}

}  // namespace quorvane::cipher_internal
