/*
 * Turns a UTF-16 text into the bytes of the chosen encoding and hands mark and body to Save, which
 * writes both through one AtomicFileWriter. If a non-empty text converts to nothing, the function
 * stops before any file is opened.
 */
#include "common/encoded_text_writer.h"

#include <string_view>

#include "common/atomic_file_writer.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

bool Save(const std::string& path, std::string_view mark, const std::string& body) {
  AtomicFileWriter writer;
  // The && chain stops at the first failed step, so Commit runs only after every write has
  // succeeded.
  return writer.Open(path) && writer.Write(mark.data(), mark.size()) &&
         writer.Write(body.data(), body.size()) && writer.Commit();
}

// Splits each unit into two bytes in the requested order, surrogates included: U+65E5 gives E5 65
// little-endian and 65 E5 big-endian.
std::string Utf16Bytes(const std::u16string& text, bool big_endian) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

// A non-empty text that converts to nothing is a failed conversion.
bool Converted(const std::u16string& text, const std::string& bytes) {
  return text.empty() || !bytes.empty();
}

}  // namespace

bool SaveTextUtf8(const std::string& path, const std::u16string& text, bool write_bom) {
  const std::string body = WideToUtf8(text);
  return Converted(text, body) && Save(path, write_bom ? "\xEF\xBB\xBF" : "", body);
}

bool SaveTextUtf16LE(const std::string& path, const std::u16string& text, bool write_bom) {
  // There is no Converted check here, because splitting units into bytes cannot fail.
  return Save(path, write_bom ? "\xFF\xFE" : "", Utf16Bytes(text, false));
}

bool SaveTextUtf16BE(const std::string& path, const std::u16string& text, bool write_bom) {
  return Save(path, write_bom ? "\xFE\xFF" : "", Utf16Bytes(text, true));
}

bool SaveTextShiftJis(const std::string& path, const std::u16string& text) {
  const std::string body = WideToMultiByte(text, kCodePageShiftJis);
  return Converted(text, body) && Save(path, "", body);
}

}  // namespace quorvane
