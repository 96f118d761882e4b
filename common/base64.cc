/*
 * Implements base64 on a 256-entry table, built at compile time, that maps each byte to its
 * alphabet index or to kNoValue. Base64Decode walks groups of four and stops with success at the
 * first "=" in a third or fourth place; Base64DecodeToString wraps it. Base64Encode and
 * Base64EncodeStream both produce padded output. The stream version encodes one chunk of a longer
 * stream, working from each byte's position in the stream.
 */
#include "common/base64.h"

#include <array>

namespace quorvane {
namespace {

constexpr int kNoValue = -1;

// Every byte outside the alphabet, "=" included, maps to kNoValue.
constexpr std::array<int, 256> MakeValueTable() {
  std::array<int, 256> table{};
  table.fill(kNoValue);
  for (size_t i = 0; i < kBase64Alphabet.size(); ++i) {
    table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kValues = MakeValueTable();

// The cast keeps bytes from 128 up from indexing with a negative value.
int ValueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

}  // namespace

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
  const size_t n = text.size();
  // A length that is not a multiple of 4 needs one more character before a group starts, which
  // drops one trailing character. For "Zm9vY" (5 characters) the group at 4 needs 4 + 1 < 5, fails
  // that test and is skipped. "Zm9vYm" (6 characters) starts that group and fails as a
  // two-character group.
  const size_t leftover = n % 4 != 0 ? 1 : 0;
  std::vector<std::uint8_t> out;
  out.reserve(n / 4 * 3);
  for (size_t pos = 0; pos + leftover < n; pos += 4) {
    const size_t available = n - pos < 4 ? n - pos : 4;
    const char* c = text.data() + pos;
    // A group of two fails before anything past it is read; c[2] is read only when at least three
    // characters remain, and c[3] only when four do.
    if (c[0] == '=' || c[1] == '=' || available == 2) return false;
    const int x0 = ValueOf(c[0]);
    const int x1 = ValueOf(c[1]);
    if (x0 == kNoValue || x1 == kNoValue) return false;
    // Example: "Zg" gives 25 and 32, and 25 << 2 | 32 >> 4 = 102, the letter f.
    const auto first = static_cast<std::uint8_t>(x0 << 2 | x1 >> 4);
    if (c[2] == '=') {
      out.push_back(first);
      // Success swaps the collected bytes in, while every failure returns earlier and leaves
      // `bytes` as it was.
      bytes.swap(out);
      return true;
    }
    // Three characters whose third is not "=" cannot end the text.
    if (available == 3) return false;
    const int x2 = ValueOf(c[2]);
    if (x2 == kNoValue) return false;
    const auto second = static_cast<std::uint8_t>((x1 & 15) << 4 | x2 >> 2);
    if (c[3] == '=') {
      out.push_back(first);
      out.push_back(second);
      bytes.swap(out);
      return true;
    }
    const int x3 = ValueOf(c[3]);
    if (x3 == kNoValue) return false;
    out.push_back(first);
    out.push_back(second);
    out.push_back(static_cast<std::uint8_t>((x2 & 3) << 6 | x3));
  }
  bytes.swap(out);
  return true;
}

std::string Base64DecodeToString(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  if (!Base64Decode(text, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

bool Base64Encode(std::span<const std::uint8_t> bytes, std::string& text) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form a 24-bit group cut into four 6-bit indexes: "foo" is 0x666F6F, which gives
    // 25, 38, 61 and 47, that is "Zm9v".
    const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out.push_back(kBase64Alphabet[group >> 18]);
    out.push_back(kBase64Alphabet[group >> 12 & 63]);
    out.push_back(kBase64Alphabet[group >> 6 & 63]);
    out.push_back(kBase64Alphabet[group & 63]);
  }
  // One leftover byte makes two characters and "=="; two leftover bytes make three characters and
  // "=".
  if (bytes.size() - i == 1) {
    out.push_back(kBase64Alphabet[bytes[i] >> 2]);
    out.push_back(kBase64Alphabet[(bytes[i] & 3) << 4]);
    out += "==";
  } else if (bytes.size() - i == 2) {
    out.push_back(kBase64Alphabet[bytes[i] >> 2]);
    out.push_back(kBase64Alphabet[(bytes[i] & 3) << 4 | bytes[i + 1] >> 4]);
    out.push_back(kBase64Alphabet[(bytes[i + 1] & 15) << 2]);
    out.push_back('=');
  }
  text.swap(out);
  return true;
}

std::string Base64EncodeStream(const std::uint8_t* chunk, std::uint64_t start,
                               std::uint64_t length, std::uint64_t total,
                               std::string_view alphabet) {
  std::string out;
  out.reserve(length / 3 * 4 + 4);
  for (std::uint64_t i = 0; i < length; ++i) {
    const std::uint64_t p = start + i;
    const std::uint8_t b = chunk[i];
    const bool last = p + 1 == total;
    // The stream position, not the chunk index, picks the output. A byte at p % 3 == 0 gives its
    // group's first character, at 1 the second, and at 2 the third and fourth. A final byte at 0
    // or 1 also finishes the group with padding: for "fo" with total 2, 'f' gives "Z", then 'o'
    // gives "m" followed by "8=".
    switch (p % 3) {
      case 0:
        out.push_back(alphabet[b >> 2]);
        if (last) {
          out.push_back(alphabet[(b & 3) << 4]);
          out += "==";
        }
        break;
      case 1: {
        // For the first byte of a chunk this reads chunk[-1], the byte the
        // caller keeps there from the previous chunk.
        const std::uint8_t a = *(chunk + static_cast<std::ptrdiff_t>(i) - 1);
        out.push_back(alphabet[(a & 3) << 4 | b >> 4]);
        if (last) {
          out.push_back(alphabet[(b & 15) << 2]);
          out.push_back('=');
        }
        break;
      }
      default: {
        const std::uint8_t a = *(chunk + static_cast<std::ptrdiff_t>(i) - 1);
        out.push_back(alphabet[(a & 15) << 2 | b >> 6]);
        out.push_back(alphabet[b & 63]);
        break;
      }
    }
  }
  return out;
}

}  // namespace quorvane
