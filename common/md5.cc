/*
 * Computes MD5 digests incrementally. Init loads the starting state, Update gathers bytes in a
 * 64-byte buffer and hands each full block to Transform, and Final pads, appends the bit length,
 * writes the digest in binary and hex, then wipes the working state. After Final the object needs
 * Init before further use. DigestFile calls Init itself and feeds a file through Update in
 * 1024-byte pieces.
 */
#include "common/md5.h"

#include <cstdio>
#include <cstring>

#include "common/file_system.h"
#include "common/secure_wipe.h"

namespace quorvane {
namespace {

// Shift amounts per round and the sine-derived constants of RFC 1321.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// Every shift used comes from kShifts and lies between 4 and 23, so neither shift reaches 32.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) { return x << n | x >> (32 - n); }

// Bytes 01 02 03 04 read as 0x04030201, the little-endian word order MD5 uses.
std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreLittleEndian(std::uint32_t x, std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(x >> (8 * i));
}

constexpr std::size_t kFilePieceSize = 1024;

}  // namespace

Md5& Md5::Init() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  bit_count_ = 0;
  return *this;
}

void Md5::Transform(const std::uint8_t* block) {
  std::uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = LoadLittleEndian(block + 4 * i);
  std::uint32_t a = state_[0];
  std::uint32_t b = state_[1];
  std::uint32_t c = state_[2];
  std::uint32_t d = state_[3];
  // Each step mixes one message word into a, then rotates the registers so that the mixed value
  // becomes the new b.
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16;
    std::uint32_t f;
    int word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = step;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        word = (5 * step + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * step + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * step) % 16;
        break;
    }
    const std::uint32_t rotated =
        RotateLeft(a + f + kSines[step] + words[word], kShifts[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  SecureWipe(words, sizeof(words));
}

void Md5::Update(const void* data, std::uint64_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // This is the offset of the next free byte in buffer_, derived from the running length.
  const std::size_t position = static_cast<std::size_t>(bit_count_ / 8 % 64);
  bit_count_ += size << 3;
  const std::uint64_t room = 64 - position;
  if (size < room) {
    if (size > 0) std::memcpy(buffer_ + position, bytes, static_cast<std::size_t>(size));
    return;
  }
  // Example: with 60 bytes buffered and 10 arriving, 4 complete the buffer for one Transform, and
  // the other 6 start the next buffer.
  std::memcpy(buffer_ + position, bytes, static_cast<std::size_t>(room));
  Transform(buffer_);
  std::uint64_t i = room;
  // Full blocks are compressed straight from the input without copying.
  for (; i + 64 <= size; i += 64) Transform(bytes + i);
  std::memcpy(buffer_, bytes + i, static_cast<std::size_t>(size - i));
}

void Md5::Final() {
  std::uint8_t length[8];
  // The length is captured before padding, because the padding Updates below add to bit_count_.
  StoreLittleEndian(static_cast<std::uint32_t>(bit_count_), length);
  StoreLittleEndian(static_cast<std::uint32_t>(bit_count_ >> 32), length + 4);
  static constexpr std::uint8_t kPadding[64] = {0x80};
  const std::size_t position = static_cast<std::size_t>(bit_count_ / 8 % 64);
  // Pads to byte 56 of a block so the 8-byte length ends it. At offset 20 that takes 36 bytes; at
  // 60 it takes 60 bytes, reaching 56 in the next block. Only the first padding byte is 0x80; the
  // rest are zero.
  Update(kPadding, position < 56 ? 56 - position : 120 - position);
  Update(length, sizeof(length));
  for (int i = 0; i < 4; ++i) StoreLittleEndian(state_[i], digest_.data() + 4 * i);
  SecureWipe(state_, sizeof(state_));
  SecureWipe(&bit_count_, sizeof(bit_count_));
  SecureWipe(buffer_, sizeof(buffer_));
  constexpr char kHex[] = "0123456789abcdef";
  // Writes two digits per byte, high nibble first, so a byte below 0x10 keeps its leading zero.
  for (std::size_t i = 0; i < kDigestSize; ++i) {
    hex_digest_[2 * i] = kHex[digest_[i] >> 4];
    hex_digest_[2 * i + 1] = kHex[digest_[i] & 15];
  }
  hex_digest_[kHexDigestSize] = '\0';
}

const char* Md5::DigestFile(const std::string& path) {
  Init();
  // A folder, or a path holding NUL, is refused by the open: neither has
  // content of its own to digest.
  FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  if (!file.valid()) {
    std::printf("%s can't be opened\n", path.c_str());
    return nullptr;
  }
  std::uint8_t piece[kFilePieceSize];
  for (;;) {
    std::size_t n = 0;
    if (!file.Read(piece, sizeof(piece), &n) || n == 0) break;
    Update(piece, n);
    // A read shorter than the piece is taken as the end of the file.
    if (n < sizeof(piece)) break;
  }
  Final();
  return hex_digest_;
}

}  // namespace quorvane
