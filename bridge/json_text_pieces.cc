#include "bridge/json_text_pieces.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "bridge/value_tree_conversion.h"

namespace quorvane {

char* PutQuoted(std::string_view utf8, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\b':
        out = PutText("\\b", out);
        break;
      case '\t':
        out = PutText("\\t", out);
        break;
      case '\n':
        out = PutText("\\n", out);
        break;
      case '\f':
        out = PutText("\\f", out);
        break;
      case '\r':
        out = PutText("\\r", out);
        break;
      case '"':
        out = PutText("\\\"", out);
        break;
      case '\\':
        out = PutText("\\\\", out);
        break;
      default:
        if (byte < 0x20) {
          out = PutText("\\u00", out);
          *out++ = kHex[byte >> 4];
          *out++ = kHex[byte & 0xF];
        } else {
          *out++ = c;
        }
    }
  }
  *out++ = '"';
  return out;
}

char* PutNumber(double number, char* out) {
  std::int32_t integer = 0;
  if (TreeInteger(number, &integer)) return std::to_chars(out, out + kNumberRoom, integer).ptr;
  if (!std::isfinite(number)) return PutText("null", out);
  // The tree writer's own shortest form, so that the digits are its digits.
  return nlohmann::detail::to_chars(out, out + kNumberRoom, number);
}

JsonOut::JsonOut(std::string* text, std::size_t expected_size) : text_(*text) {
  text_.resize(expected_size);
}

void JsonOut::Grow(std::size_t size) { text_.resize(std::max(text_.size() * 2, used_ + size)); }

}  // namespace quorvane
