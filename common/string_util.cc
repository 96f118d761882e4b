/*
 * Builds escaped, split and replaced copies of byte strings and UTF-16 strings. Splitting and
 * replace-all are written once as templates over the character type, and the public narrow and
 * wide functions forward to them. Nothing keeps state between calls.
 */
#include "common/string_util.h"

#include "common/text_conversion.h"

namespace quorvane {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

// Each piece ends at the next delimiter unit, and the loop stops once start reaches the end, so a
// trailing delimiter adds no empty piece. Tracing ",;": pieces "" and "" are cut at 0 and 1, start
// becomes 2, the text's size, and the loop ends.
template <typename Char>
std::vector<std::basic_string<Char>> SplitAny(std::basic_string_view<Char> text,
                                              std::basic_string_view<Char> delimiters) {
  using View = std::basic_string_view<Char>;
  size_t cut = text.find_first_of(delimiters);
  // With no delimiter at all the whole text is the single piece, so an empty text still yields one
  // empty piece.
  if (cut == View::npos) return {std::basic_string<Char>(text)};
  std::vector<std::basic_string<Char>> pieces;
  size_t start = 0;
  while (start < text.size()) {
    pieces.emplace_back(text.substr(start, cut - start));
    start = cut + 1;
    cut = text.find_first_of(delimiters, start);
    if (cut == View::npos) cut = text.size();
  }
  return pieces;
}

template <typename Char>
std::uint64_t ReplaceEvery(std::basic_string<Char>& text, std::basic_string_view<Char> search,
                           std::basic_string_view<Char> replacement) {
  // An empty search would be found at every position without moving start forward, so the loop
  // below would never end.
  if (search.empty()) return 0;
  // The view reads the unchanged text throughout; text is only replaced by the swap at the end, so
  // the view stays valid.
  const std::basic_string_view<Char> source(text);
  size_t found = source.find(search);
  if (found == source.npos) return 0;
  // Built anew instead of replaced in place, so that many occurrences cost
  // one pass rather than one move of the tail each.
  std::basic_string<Char> result;
  result.reserve(text.size());
  std::uint64_t count = 0;
  size_t start = 0;
  while (found != source.npos) {
    result.append(source.substr(start, found - start));
    result.append(replacement);
    ++count;
    start = found + search.size();
    // The search goes on in the original text after the match, never in the replacement just
    // appended, so "aaa" with "a" to "aa" gives three replacements and stops.
    found = source.find(search, start);
  }
  result.append(source.substr(start));
  text.swap(result);
  return count;
}

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool IsUrlUnreserved(unsigned char b) {
  return IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '/' ||
         b == '_' || b == '~';
}

}  // namespace

std::u16string EscapeJsonW(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  for (char16_t unit : text) {
    switch (unit) {
      case 0x08: out += u"\\b"; break;
      case 0x09: out += u"\\t"; break;
      case 0x0A: out += u"\\n"; break;
      case 0x0C: out += u"\\f"; break;
      case 0x0D: out += u"\\r"; break;
      case u'"': out += u"\\\""; break;
      case u'/': out += u"\\/"; break;
      case u'\\': out += u"\\\\"; break;
      case 0x2028: out += u"\\u2028"; break;
      case 0x2029: out += u"\\u2029"; break;
      default:
        if (unit < 0x20) {
          out += u"\\u00";
          out.push_back(static_cast<char16_t>(kLowerHex[unit >> 4]));
          out.push_back(static_cast<char16_t>(kLowerHex[unit & 15]));
        } else {
          // Everything else, DEL, non-ASCII units and unpaired surrogates included, is copied as
          // it is.
          out.push_back(unit);
        }
    }
  }
  return out;
}

std::u16string EscapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t unit : text) {
    switch (unit) {
      case u'\t': out += u"\\t"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\\': out += u"\\\\"; break;
      default: out.push_back(unit);
    }
  }
  return out;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string EscapeRegex(std::string_view text) {
  constexpr std::string_view kSpecial = "$()*+.?[\\]^{}|";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (kSpecial.find(c) != kSpecial.npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string PathToUrlPath(std::string_view path) {
  std::string out;
  out.reserve(path.size() * 3);
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b == '\\') {
      out.push_back('/');
    } else if (b == ':' && i == 1 && IsAsciiLetter(static_cast<unsigned char>(path[0]))) {
      out.push_back(':');
    } else if (IsUrlUnreserved(b)) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[b >> 4]);
      out.push_back(kUpperHex[b & 15]);
    }
  }
  return out;
}

std::vector<std::u16string> SplitW(std::u16string_view text, std::u16string_view delimiters) {
  return SplitAny(text, delimiters);
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiters) {
  return SplitAny(text, delimiters);
}

std::vector<std::u16string> SplitUtf8Chars(std::string_view utf8) {
  std::vector<std::u16string> pieces;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // A lead of 11110xxx takes four bytes, 1110xxxx three, 110xxxxx two, any other byte one. The
    // bytes after a lead are not checked, and substr stops at the end, so a cut-off character
    // takes only what is left.
    size_t length = 1;
    if ((lead & 0xF8) == 0xF0) {
      length = 4;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
    }
    pieces.push_back(Utf8ToWide(utf8.substr(i, length)));
    i += length;
  }
  return pieces;
}

std::uint64_t ReplaceAllW(std::u16string& text, std::u16string_view search,
                          std::u16string_view replacement) {
  return ReplaceEvery(text, search, replacement);
}

std::uint64_t ReplaceAll(std::string& text, std::string_view search,
                         std::string_view replacement) {
  return ReplaceEvery(text, search, replacement);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool StartsWithW(std::u16string_view text, std::u16string_view prefix) {
  return text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool EndsWithW(std::u16string_view text, std::u16string_view suffix) {
  return text.ends_with(suffix);
}

}  // namespace quorvane
