// Writing a text file in the encoding the user chose. Each call replaces the
// file as a whole: a failure leaves the old file untouched.
#ifndef VELMORA_COMMON_ENCODED_TEXT_WRITER_H_
#define VELMORA_COMMON_ENCODED_TEXT_WRITER_H_

#include <string>

namespace quorvane {

// True when the file now holds the optional byte-order mark and the text;
// an empty text gives a file with the mark alone, or an empty file.
bool SaveTextUtf8(const std::string& path, const std::u16string& text, bool write_bom);
bool SaveTextUtf16LE(const std::string& path, const std::u16string& text, bool write_bom);
bool SaveTextUtf16BE(const std::string& path, const std::u16string& text, bool write_bom);
// No byte-order mark; a character Shift-JIS lacks is written as "?".
bool SaveTextShiftJis(const std::string& path, const std::u16string& text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ENCODED_TEXT_WRITER_H_
