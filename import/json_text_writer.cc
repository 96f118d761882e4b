/*
 * Appends JSON tokens to text_ in the order the calls arrive, with nothing rewritten later. Every
 * value-writing call, Key and Open included, first runs BeforeValue, which adds a comma unless the
 * value directly follows a key or is the first in its open container. empty_ gains one flag per
 * container in Open and loses it in Close, so Begin and End calls must nest.
 */
#include "import/json_text_writer.h"

#include <algorithm>
#include <utility>

#include "common/string_util.h"
#include "common/text_conversion.h"

namespace quorvane {

void JsonTextWriter::BeforeValue() {
  // Key has already written any comma the member needs, so the value after it writes none;
  // clearing the flag lets the next key get its comma.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // Outside any container nothing is written between values.
  if (!empty_.empty()) {
    if (!empty_.back()) text_ += u',';
    empty_.back() = false;
  }
}

void JsonTextWriter::Open(char16_t bracket) {
  BeforeValue();
  text_ += bracket;
  empty_.push_back(true);
}

void JsonTextWriter::Close(char16_t bracket) {
  text_ += bracket;
  empty_.pop_back();
}

void JsonTextWriter::Key(std::string_view key) {
  BeforeValue();
  text_ += u'"';
  // The report's own keys are plain ASCII, which needs neither conversion
  // nor escaping.
  if (std::all_of(key.begin(), key.end(),
                  [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; })) {
    text_.append(key.begin(), key.end());
  } else {
    text_ += EscapeJsonW(Utf8ToWide(key));
  }
  text_ += u"\":";
  after_key_ = true;
}

void JsonTextWriter::String(std::string_view utf8) { StringW(Utf8ToWide(utf8)); }

void JsonTextWriter::StringW(std::u16string_view text) {
  BeforeValue();
  text_ += u'"';
  text_ += EscapeJsonW(text);
  text_ += u'"';
}

void JsonTextWriter::Int(std::int64_t value) {
  BeforeValue();
  const std::string digits = std::to_string(value);
  text_.append(digits.begin(), digits.end());
}

void JsonTextWriter::Double(double value) {
  BeforeValue();
  text_ += FormatDoubleW(value);
}

void JsonTextWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? u"true" : u"false";
}

void JsonTextWriter::Null() {
  BeforeValue();
  text_ += u"null";
}

}  // namespace quorvane
