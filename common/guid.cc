/*
 * Makes random version-4 GUID text. NewGuidString fills 16 bytes from a RandomFill source, which
 * is getrandom by default, and FormatGuidV4 sets the version and variant bits and writes
 * lower-case hex with hyphens. A failed fill gives an empty string.
 */
#include "common/guid.h"

#include <sys/random.h>

#include <cerrno>

namespace quorvane {
namespace {

bool FillFromSystem(std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  // getrandom may fill fewer bytes than asked, so it is called until all of them are filled. EINTR
  // retries, and any other error gives false.
  while (done < size) {
    const ssize_t got = ::getrandom(bytes + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::u16string FormatGuidV4(std::array<std::uint8_t, 16> bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::u16string NewGuidString(RandomFill fill) {
  std::array<std::uint8_t, 16> bytes{};
  if (!fill(bytes.data(), bytes.size())) return std::u16string();
  return FormatGuidV4(bytes);
}

std::u16string NewGuidString() { return NewGuidString(&FillFromSystem); }

}  // namespace quorvane
