/*
 * Picks a text encoding from a buffer's leading bytes and turns a buffer in a given encoding into
 * UTF-16. DetectTextEncoding tests byte-order marks before the zero-byte and UTF-8 heuristics, so
 * a marked buffer is never judged by its content. DecodeTextBytes sends UTF-8 and UTF-16 to their
 * own converters and every other code to a code-page conversion that falls back to Shift-JIS. When
 * a buffer was read with a limit, the decoder trims a tail that the cut may have split.
 */
#include "common/text_encoding.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/file_system.h"

namespace quorvane {
namespace {

// False for a sample shorter than the prefix, so a lone 0xFF byte is not taken for a UTF-16 mark.
bool StartsWith(const ByteSample& bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Views the bytes from `skip` on without copying; a buffer no longer than `skip`, such as one
// holding only its mark, gives an empty view.
std::string_view After(const ByteSample& bytes, std::size_t skip) {
  if (bytes.size() <= skip) return {};
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
}

}  // namespace

TextEncoding DetectTextEncoding(ByteSample& sample) {
  if (StartsWith(sample, {0xEF, 0xBB, 0xBF})) return kEncodingUtf8Bom;
  if (StartsWith(sample, {0xFF, 0xFE})) return kEncodingUtf16LeBom;
  if (StartsWith(sample, {0xFE, 0xFF})) return kEncodingUtf16BeBom;
  if (StartsWith(sample, {'+', '/', 'v'})) return kEncodingUtf7Bom;
  if (LooksLikeUtf16Le(sample)) return kEncodingUtf16Le;
  if (LooksLikeUtf16Be(sample)) return kEncodingUtf16Be;
  if (IsValidUtf8Sample(sample)) return kEncodingUtf8;
  return kEncodingAnsi;
}

TextEncoding DetectFileEncoding(const std::string& path) {
  ByteSample sample = ReadFileBytes(path, kEncodingSampleBytes);
  return DetectTextEncoding(sample);
}

std::u16string DecodeTextBytes(const ByteSample& bytes, TextEncoding code,
                               std::uint64_t limit) {
  switch (code) {
    case kEncodingUtf8:
      // No limit handling here: on the ReadAndDecodeTextFile path, detection has already dropped a
      // character cut at the sample's end.
      return Utf8ToWide(After(bytes, 0));
    case kEncodingUtf16Le:
    case kEncodingUtf16LeBom:
    case kEncodingUtf16Be:
    case kEncodingUtf16BeBom: {
      const bool has_mark = code == kEncodingUtf16LeBom || code == kEncodingUtf16BeBom;
      const bool big_endian = code == kEncodingUtf16Be || code == kEncodingUtf16BeBom;
      std::u16string text = Utf16FromBytes(After(bytes, has_mark ? 2 : 0), big_endian);
      // Only a marked buffer filled exactly to the limit is trimmed. With limit 12, (12 - 2) % 4 =
      // 2 units go, so the five units after the mark become three; with limit 10 nothing goes.
      if (has_mark && limit != kReadWholeFile && bytes.size() == limit) {
        const std::uint64_t drop = (limit - 2) % 4;
        text.resize(text.size() - std::min<std::uint64_t>(drop, text.size()));
      }
      return text;
    }
    default:
      break;
  }
  std::size_t skip = 0;
  // Shift-JIS serves ANSI, unknown and any other code that reaches this point.
  unsigned code_page = kCodePageShiftJis;
  if (code == kEncodingUtf8Bom) {
    skip = 3;
    code_page = kCodePageUtf8;
  } else if (code == kEncodingUtf7 || code == kEncodingUtf7Bom) {
    code_page = kCodePageUtf7;
  }
  const std::string_view input = After(bytes, skip);
  // Returning before the conversion keeps an empty or mark-only buffer from tripping the
  // empty-result check below.
  if (input.empty()) return {};
  std::u16string text = CodePageToWide(input, code_page);
  if (text.empty()) throw std::runtime_error("文字列変換に失敗しました");
  // The UTF-7 mark "+/v8" (and its variants that share bits with the first
  // character) decodes to U+FEFF: dropping that unit, rather than four bytes,
  // keeps the first character whole.
  if (code == kEncodingUtf7Bom && text.front() == u'\uFEFF') text.erase(0, 1);
  // A limited read of a marked UTF-8 file may end inside a character; when LooksLikeUtf8 rejects
  // the result, its last unit is dropped.
  if (code == kEncodingUtf8Bom && limit != kReadWholeFile && !text.empty() &&
      !LooksLikeUtf8(text)) {
    text.pop_back();
  }
  return text;
}

}  // namespace quorvane
