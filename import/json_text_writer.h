// A JSON text written in UTF-16 in one pass, without white space between
// tokens: strings go through EscapeJsonW (so every "/" is written "\/"),
// doubles through FormatDoubleW ("%f"). The analysis reports are built with it
// so that the page receives them byte for byte as it expects.
#ifndef VELMORA_IMPORT_JSON_TEXT_WRITER_H_
#define VELMORA_IMPORT_JSON_TEXT_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

class JsonTextWriter {
 public:
  void BeginObject() { Open(u'{'); }
  void EndObject() { Close(u'}'); }
  void BeginArray() { Open(u'['); }
  void EndArray() { Close(u']'); }
  // The key of the next value inside an object.
  void Key(std::string_view key);
  // UTF-8 text; bytes that are not UTF-8 become U+FFFD.
  void String(std::string_view utf8);
  void StringW(std::u16string_view text);
  void Int(std::int64_t value);
  void Double(double value);
  void Bool(bool value);
  void Null();

  // Shorthands for a member of the open object.
  void Member(std::string_view key, std::string_view utf8) {
    Key(key);
    String(utf8);
  }
  void MemberInt(std::string_view key, std::int64_t value) {
    Key(key);
    Int(value);
  }

  std::u16string Take() { return std::move(text_); }

 private:
  void Open(char16_t bracket);
  void Close(char16_t bracket);
  // A comma before any value but the first of its container or a member's.
  void BeforeValue();

  std::u16string text_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_JSON_TEXT_WRITER_H_
