#include "common/json_string_literal.h"

#include "common/text_conversion.h"

namespace quorvane {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendEscape(char16_t unit, std::string* json) {
  static constexpr char kHex[] = "0123456789abcdef";
  *json += "\\u";
  *json += kHex[(unit >> 12) & 0xF];
  *json += kHex[(unit >> 8) & 0xF];
  *json += kHex[(unit >> 4) & 0xF];
  *json += kHex[unit & 0xF];
}

}  // namespace

std::u16string DecodeJsonStringLiteral(std::string_view json) {
  std::u16string text;
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return text;
  json = json.substr(1, json.size() - 2);
  text.reserve(json.size());
  std::size_t run_start = 0;
  std::size_t i = 0;
  // Unescaped bytes are converted a whole run at a time, so multi-byte UTF-8 sequences reach
  // Utf8ToWide intact.
  auto flush_run = [&](std::size_t end) {
    if (end > run_start) text += Utf8ToWide(json.substr(run_start, end - run_start));
  };
  while (i < json.size()) {
    if (json[i] != '\\') {
      ++i;
      continue;
    }
    flush_run(i);
    if (i + 1 >= json.size()) break;
    char escape = json[i + 1];
    i += 2;
    switch (escape) {
      case 'b':
        text += u'\b';
        break;
      case 'f':
        text += u'\f';
        break;
      case 'n':
        text += u'\n';
        break;
      case 'r':
        text += u'\r';
        break;
      case 't':
        text += u'\t';
        break;
      case 'u': {
        // Fewer than four digits remain, so the rest of the literal is dropped.
        if (i + 4 > json.size()) {
          i = json.size();
          break;
        }
        int unit = 0;
        for (int k = 0; k < 4; ++k) {
          int digit = HexDigit(json[i + k]);
          // A character that is not a hex digit counts as 0.
          unit = unit * 16 + (digit < 0 ? 0 : digit);
        }
        // There is no surrogate check here: a pair arrives as two escapes, and each is appended as
        // its own unit.
        text += static_cast<char16_t>(unit);
        i += 4;
        break;
      }
      default:
        text += static_cast<char16_t>(static_cast<unsigned char>(escape));
        break;
    }
    run_start = i;
  }
  flush_run(json.size());
  return text;
}

void AppendJsonStringLiteral(std::u16string_view text, std::string* json) {
  json->reserve(json->size() + text.size() + 2);
  *json += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit < 0x80) {
      switch (unit) {
        case u'"':
          *json += "\\\"";
          break;
        case u'\\':
          *json += "\\\\";
          break;
        case u'\n':
          *json += "\\n";
          break;
        case u'\r':
          *json += "\\r";
          break;
        case u'\t':
          *json += "\\t";
          break;
        default:
          if (unit < 0x20) {
            AppendEscape(unit, json);
          } else {
            *json += static_cast<char>(unit);
          }
      }
    } else if (unit < 0x800) {
      *json += static_cast<char>(0xC0 | (unit >> 6));
      *json += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as bytes F0 9F
      // 98 80.
      char32_t code =
          0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      *json += static_cast<char>(0xF0 | (code >> 18));
      *json += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *json += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *json += static_cast<char>(0x80 | (code & 0x3F));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // A high surrogate with no low one after it, or a low one alone, is kept as an escape
      // because UTF-8 has no form for it.
      AppendEscape(unit, json);
    } else {
      *json += static_cast<char>(0xE0 | (unit >> 12));
      *json += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      *json += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  *json += '"';
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (IsHighSurrogate(unit)) {
      if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        ++i;
        continue;
      }
      return true;
    }
    if (IsLowSurrogate(unit)) return true;
  }
  return false;
}

}  // namespace quorvane
