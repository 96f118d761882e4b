// Cipher text: the form in which a password crosses between the page and the
// native code. It is the base64 of the low byte of each UTF-16 unit (up to
// the first NUL), held as UTF-16; decoding reads the bytes back through the
// ANSI code page (CP932 here). ASCII passwords survive unchanged; of any
// other character only the low byte of its unit travels.
//
// Every intermediate copy of password bytes made here is wiped before it is
// released.
#ifndef VELMORA_COMMON_CIPHER_TEXT_H_
#define VELMORA_COMMON_CIPHER_TEXT_H_

#include <string>
#include <string_view>

namespace quorvane {

// The cipher text of `text`; empty for an empty text.
std::u16string WideBytesToBase64(std::u16string_view text);
std::u16string EncodeBase64W(std::u16string_view text);

// One decoding pass: the text (up to its first NUL) narrowed to the OEM code
// page, base64-decoded, and the bytes up to the first NUL widened from the
// ANSI code page. Empty when the text does not decode.
std::u16string DecodeStoredLiteral(std::u16string_view text);
std::u16string DecodeBase64W(std::u16string_view cipher_text);

// Overwrites the text with zeros, empties it and gives its heap storage back;
// for decoded passwords once they have been handed on.
void ClearAndShrinkW(std::u16string& text);


// Whether two base64 texts, each decoded once as a stored literal, are the
// same text. The units are compared in constant time and the decoded copies
// wiped.
bool EqualAfterBase64Decode(const std::u16string& a, const std::u16string& b);

}  // namespace quorvane

#endif  // VELMORA_COMMON_CIPHER_TEXT_H_
