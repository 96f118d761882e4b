// JSON string literals that carry every UTF-16 unit, for texts crossing to
// and from the script engine: the engine's JSON form escapes lone
// surrogates and control characters, which its UTF-8 form cannot carry.
#ifndef VELMORA_COMMON_JSON_STRING_LITERAL_H_
#define VELMORA_COMMON_JSON_STRING_LITERAL_H_

#include <string>
#include <string_view>

namespace quorvane {

// The text of a JSON string literal, quotes included, as UTF-16: every
// "\uXXXX" escape becomes its unit, lone surrogates and NUL included. A
// literal that is not quoted reads as empty.
std::u16string DecodeJsonStringLiteral(std::string_view json);

// Appends `text` as a JSON string literal in UTF-8: quote, backslash and
// control units escaped, lone surrogates as "\uXXXX", everything else as
// its UTF-8 bytes.
void AppendJsonStringLiteral(std::u16string_view text, std::string* json);

// Whether `text` holds a surrogate unit that is not half of a pair.
bool HasLoneSurrogate(std::u16string_view text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_JSON_STRING_LITERAL_H_
