// Pieces of JSON text as the value tree's writer (SaveJsonFile) writes
// them, for writers that make the same text without a tree. Each piece is
// written at `out`, which has room for it, and the end of what was written
// is returned.
#ifndef VELMORA_BRIDGE_JSON_TEXT_PIECES_H_
#define VELMORA_BRIDGE_JSON_TEXT_PIECES_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

inline char* PutText(std::string_view piece, char* out) {
  return std::copy(piece.begin(), piece.end(), out);
}

// The most a text of `size` bytes takes quoted.
inline std::size_t QuotedRoom(std::size_t size) { return 2 + 6 * size; }

// `utf8` (whole UTF-8) quoted: quote, backslash and control characters
// escaped, everything else as it is.
char* PutQuoted(std::string_view utf8, char* out);

// The most a number takes.
inline constexpr std::size_t kNumberRoom = 64;

// A page number as the tree keeps it (TreeInteger, else a double in the
// tree writer's shortest form); NaN and the infinities as null.
char* PutNumber(double number, char* out);

// A text written piece by piece: room is made before each piece, so that
// the piece's characters go in without a check each.
class JsonOut {
 public:
  // Room for `expected_size` characters at first.
  JsonOut(std::string* text, std::size_t expected_size);

  // At least `size` characters of room where writing goes on.
  char* Room(std::size_t size) {
    if (text_.size() - used_ < size) Grow(size);
    return text_.data() + used_;
  }
  // What was written in the room ends at `end`.
  void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
  void Put(std::string_view piece) { Wrote(PutText(piece, Room(piece.size()))); }

  // Cuts the text to what was written.
  void Finish() { text_.resize(used_); }

 private:
  void Grow(std::size_t size);

  std::string& text_;
  std::size_t used_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_JSON_TEXT_PIECES_H_
