// Base64 with the RFC 4648 alphabet and "=" padding, no line breaks.
//
// The decoder follows the page's historical rules rather than a strict
// reading of the RFC: it ends successfully at the first group padded with
// "=" and ignores whatever follows, ignores one character left over after the
// last full group, and accepts no white space or URL-safe characters in the
// groups it reads. Stored texts depend on these rules, so keep them.
#ifndef VELMORA_COMMON_BASE64_H_
#define VELMORA_COMMON_BASE64_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// On success `bytes` holds exactly the decoded bytes; on failure it is left
// as it was. An empty text decodes to nothing.
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes);

// The decoded bytes, NULs included; empty when the text does not decode.
std::string Base64DecodeToString(std::string_view text);

// Replaces `text` with the encoding of `bytes`; always true.
bool Base64Encode(std::span<const std::uint8_t> bytes, std::string& text);

// The characters that belong to one chunk of a longer stream, so that the
// chunks' results concatenated equal the encoding of the whole stream.
// `chunk` holds the bytes at stream positions [start, start + length); when
// start is not a multiple of 3, chunk[-1] must hold the stream's previous
// byte. `alphabet` must have 64 characters.
std::string Base64EncodeStream(const std::uint8_t* chunk, std::uint64_t start,
                               std::uint64_t length, std::uint64_t total,
                               std::string_view alphabet);

}  // namespace quorvane

#endif  // VELMORA_COMMON_BASE64_H_
