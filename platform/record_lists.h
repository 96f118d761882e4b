// Lists of records for the page in the form its engine makes them from in one
// step: every record an object with the same members, each a string. The
// members' texts follow one another in one UTF-8 text, record after record and
// list after list; their ends are counted in UTF-16 units, as the page's
// strings are.
#ifndef VELMORA_PLATFORM_RECORD_LISTS_H_
#define VELMORA_PLATFORM_RECORD_LISTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The UTF-16 units that a byte of UTF-8 begins: one for a lead byte, two for
// the lead of a four-byte sequence (a surrogate pair), none for a
// continuation byte.
inline std::uint32_t Utf16UnitsBegunBy(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;
  return byte >= 0xF0 ? 2 : 1;
}

struct RecordLists {
  std::vector<std::string> keys;  // each record's members, in this order
  std::string text;               // every member's text, UTF-8
  std::vector<std::uint32_t> ends;
  std::vector<std::uint32_t> list_sizes;  // records per list
  std::uint32_t units = 0;                // `text`'s length in UTF-16 units

  void StartList() { list_sizes.push_back(0); }

  // Adds one member's text to the record being made; the record is counted
  // in its list once it has all its members. `utf8` must be whole UTF-8.
  void AddMember(std::string_view utf8) {
    text += utf8;
    for (const char c : utf8) units += Utf16UnitsBegunBy(static_cast<unsigned char>(c));
    ends.push_back(units);
    if (ends.size() % keys.size() == 0) ++list_sizes.back();
  }
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_RECORD_LISTS_H_
