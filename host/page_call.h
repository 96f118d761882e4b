// Page callbacks: the calls of "onApp..." functions that the host runs in a
// page. Every string argument is written as a JSON string literal, so no
// argument text can end the string or add code; numbers are written without
// the locale.
#ifndef VELMORA_HOST_PAGE_CALL_H_
#define VELMORA_HOST_PAGE_CALL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/value_tree.h"

namespace quorvane {

class PageCall {
 public:
  // `function` is a fixed name such as "onAppMessageBox", never page text.
  explicit PageCall(std::string_view function);

  PageCall& Int(int64_t value);
  // Six decimals, as "%f" writes them in the C locale.
  PageCall& Double(double value);
  PageCall& Bool(bool value);
  // UTF-8; invalid sequences become U+FFFD.
  PageCall& String(std::string_view utf8);
  PageCall& String(std::u16string_view text);
  // Booleans, numbers and strings as above; arrays and objects as JSON
  // literals (strings in them likewise).
  PageCall& Value(const ValueTree& value);

  // "function(arguments...);" with each element of the array `arguments`
  // written by Value().
  static std::string ScriptOf(std::string_view function, const ValueTree& arguments);

  // "function(arg, arg);"
  std::string Script() const;

 private:
  void Separate();

  std::string text_;
  bool has_arguments_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_HOST_PAGE_CALL_H_
