// Escapers, splitting, replace-all and prefix and suffix tests for the
// hand-written JSON, HTML and regular expressions the program produces and
// the delimited lists the page passes. Narrow forms work on bytes, wide forms
// on UTF-16 units. All are pure.
#ifndef VELMORA_COMMON_STRING_UTIL_H_
#define VELMORA_COMMON_STRING_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// For use between the quotes of a JSON string: the short escapes, "\/" for
// the solidus, "\u00xx" for other control units, and U+2028 and U+2029
// escaped so that the result is also safe inside a script.
std::u16string EscapeJsonW(std::u16string_view text);

// Tab, line feed, carriage return and backslash as "\t", "\n", "\r", "\\".
std::u16string EscapeText(std::u16string_view text);

// The five characters that matter in markup and attribute values.
std::string EscapeHtml(std::string_view text);

// A backslash before each of $ ( ) * + . ? [ \ ] ^ { } |.
std::string EscapeRegex(std::string_view text);

// Path bytes as the path part of a file URL: "\" becomes "/", a drive colon
// stays, unreserved bytes stay, every other byte is %XX (upper case).
std::string PathToUrlPath(std::string_view path);

// Cuts at every unit that occurs in `delimiters`, one unit per cut. A text
// without any delimiter is one piece (also when it is empty); a trailing
// delimiter gives no empty last piece.
std::vector<std::u16string> SplitW(std::u16string_view text, std::u16string_view delimiters);
std::vector<std::string> Split(std::string_view text, std::string_view delimiters);

// One UTF-16 piece per UTF-8 character, judged by its lead byte only; a
// malformed piece becomes U+FFFD.
std::vector<std::u16string> SplitUtf8Chars(std::string_view utf8);

// Replaces every non-overlapping occurrence, scanning on after each inserted
// replacement, and returns how many were replaced. An empty search text
// replaces nothing.
std::uint64_t ReplaceAllW(std::u16string& text, std::u16string_view search,
                          std::u16string_view replacement);
std::uint64_t ReplaceAll(std::string& text, std::string_view search,
                         std::string_view replacement);

// An empty prefix or suffix is always found.
bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWithW(std::u16string_view text, std::u16string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool EndsWithW(std::u16string_view text, std::u16string_view suffix);

}  // namespace quorvane

#endif  // VELMORA_COMMON_STRING_UTIL_H_
