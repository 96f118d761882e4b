// Streams a text file line by line, so that a diary file of any size is read
// with only its current line in memory.
#ifndef VELMORA_COMMON_TEXT_LINE_READER_H_
#define VELMORA_COMMON_TEXT_LINE_READER_H_

#include <functional>
#include <string>

#include "common/text_encoding.h"

namespace quorvane {

// Gets each line without its line break; returns false to stop reading.
using LineCallback = std::function<bool(const std::u16string& line)>;

// Reads the file in the given encoding (0-5, or 8 for Shift-JIS), skipping
// the byte-order mark of codes 1, 3 and 5, and hands every line to
// `callback`: lines end at LF, one CR before it is dropped, and a last line
// without LF is delivered too (in UTF-16 files with its CR, if any). False
// when the file cannot be opened or the code is another one; true otherwise,
// also when the callback stopped the reading. Undecodable bytes become U+FFFD.
bool ReadTextFileLines(const std::string& path, TextEncoding code,
                       const LineCallback& callback);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TEXT_LINE_READER_H_
