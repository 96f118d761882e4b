// The encoding codes of text files, their detection from a file's first
// bytes, and decoding to UTF-16.
#ifndef VELMORA_COMMON_TEXT_ENCODING_H_
#define VELMORA_COMMON_TEXT_ENCODING_H_

#include <cstdint>
#include <string>

#include "common/text_conversion.h"

namespace quorvane {

// A text file's encoding as the page and the import jobs pass it around.
using TextEncoding = int;
inline constexpr TextEncoding kEncodingUtf8 = 0;
inline constexpr TextEncoding kEncodingUtf8Bom = 1;
inline constexpr TextEncoding kEncodingUtf16Le = 2;
inline constexpr TextEncoding kEncodingUtf16LeBom = 3;
inline constexpr TextEncoding kEncodingUtf16Be = 4;
inline constexpr TextEncoding kEncodingUtf16BeBom = 5;
inline constexpr TextEncoding kEncodingUtf7 = 6;
inline constexpr TextEncoding kEncodingUtf7Bom = 7;
inline constexpr TextEncoding kEncodingAnsi = 8;  // Shift-JIS (CP932)
inline constexpr TextEncoding kEncodingUnknown = 9;  // read as kEncodingAnsi

// Detection looks at no more than this many leading bytes of a file.
inline constexpr std::size_t kEncodingSampleBytes = 1024;

// Yields 0-5, 7 or 8: byte-order marks first, then UTF-16 by its zero bytes,
// then UTF-8, else ANSI. A sample that is UTF-8 once a character cut off at
// its end is dropped loses those bytes.
TextEncoding DetectTextEncoding(ByteSample& sample);

// The code of the file's first kEncodingSampleBytes bytes; throws like
// ReadFileBytes (an empty file throws).
TextEncoding DetectFileEncoding(const std::string& path);

// Decodes a buffer in the given encoding, its byte-order mark skipped.
// `limit` is the read limit the buffer was read with (kReadWholeFile when it
// holds the whole file): a buffer cut at the limit drops a character that may
// have been cut in two. Throws std::runtime_error("文字列変換に失敗しました")
// when a non-empty buffer converts to nothing.
std::u16string DecodeTextBytes(const ByteSample& bytes, TextEncoding code,
                               std::uint64_t limit);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TEXT_ENCODING_H_
