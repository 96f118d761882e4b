/*
 * Builds the text of one page call as arguments are appended. The constructor writes the name and
 * the opening parenthesis, and each appender puts a comma before every argument but the first and
 * then writes its value. Script() closes the call. Strings and nested values go through the JSON
 * library, so they come out as escaped literals, and doubles are formatted by to_chars, which
 * ignores the locale.
 */
#include "host/page_call.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "common/text_conversion.h"

namespace quorvane {

PageCall::PageCall(std::string_view function) : text_(function) { text_ += '('; }

void PageCall::Separate() {
  // has_arguments_ is false only before the first argument, so the list never starts with a comma.
  if (has_arguments_) text_ += ", ";
  has_arguments_ = true;
}

PageCall& PageCall::Int(int64_t value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

PageCall& PageCall::Double(double value) {
  Separate();
  if (std::isnan(value)) {
    // JSON has no literals for NaN or infinity, so the script's own names are written for them.
    text_ += "NaN";
  } else if (std::isinf(value)) {
    text_ += value < 0 ? "-Infinity" : "Infinity";
  } else {
    // The widest finite double in fixed form, about 1.8e308 with a sign, a point and six decimals,
    // takes 317 characters, so 400 is enough.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    text_.append(buffer, result.ptr);
  }
  return *this;
}

PageCall& PageCall::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

PageCall& PageCall::String(std::string_view utf8) {
  Separate();
  // Dumped with no indent and ensure_ascii false, so non-ASCII stays UTF-8; the replace handler
  // turns invalid bytes into U+FFFD rather than throwing.
  text_ += nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return *this;
}

PageCall& PageCall::String(std::u16string_view text) { return String(WideToUtf8(text)); }

PageCall& PageCall::Value(const ValueTree& value) {
  // Kinds are tested in this order, booleans first. Anything that is not a scalar (arrays,
  // objects, null) is dumped as a compact JSON literal, with its strings escaped and repaired the
  // same way.
  if (value.is_boolean()) return Bool(value.get<bool>());
  if (value.is_number_integer()) return Int(value.get<int64_t>());
  if (value.is_number_unsigned()) return Int(static_cast<int64_t>(value.get<uint64_t>()));
  if (value.is_number_float()) return Double(value.get<double>());
  if (value.is_string()) return String(value.get_ref<const std::string&>());
  Separate();
  text_ += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return *this;
}

std::string PageCall::ScriptOf(std::string_view function, const ValueTree& arguments) {
  PageCall call(function);
  for (const ValueTree& argument : arguments) call.Value(argument);
  return call.Script();
}

// Leaves text_ untouched, so it can be called again, also after more arguments.
std::string PageCall::Script() const { return text_ + ");"; }

}  // namespace quorvane
