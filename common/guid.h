// Fresh identifiers for the spans, attachments and imports the program
// writes: random (version 4) GUIDs in their usual text form.
#ifndef VELMORA_COMMON_GUID_H_
#define VELMORA_COMMON_GUID_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

// Fills `size` bytes with random bytes; false when the source fails.
using RandomFill = bool (*)(std::uint8_t* bytes, std::size_t size);

// A new GUID as 36 lower-case hexadecimal digits and hyphens (8-4-4-4-12),
// without braces, its 122 random bits from getrandom(2); "" when the random
// source fails.
std::u16string NewGuidString();

// The same with another random source (tests).
std::u16string NewGuidString(RandomFill fill);

// The text form of 16 bytes with the version-4 and variant bits set.
std::u16string FormatGuidV4(std::array<std::uint8_t, 16> bytes);

}  // namespace quorvane

#endif  // VELMORA_COMMON_GUID_H_
