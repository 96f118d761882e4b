/*
 * Reads the engine's copy text in pieces at one moving position. String literals are skipped to
 * their closing quote without being decoded, a number runs to the next delimiter, and "#k" names a
 * side number list by index. Two free functions finish the pieces: one decodes a key literal that
 * is not plain into UTF-8, the other turns a number's text into a double.
 */
#include "bridge/copy_text_scanner.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "common/json_string_literal.h"
#include "common/text_conversion.h"

namespace quorvane {

// A backslash steps over two characters, so an escaped quote does not end the literal. A backslash
// or any byte below 0x20 marks it as not plain. A literal with no closing quote leaves the
// position at the end and returns empty; every ended literal holds at least its two quotes.
std::string_view CopyTextScanner::StringLiteral(bool* plain) {
  std::size_t start = position_++;
  bool escaped = false;
  while (position_ < text_.size() && text_[position_] != '"') {
    const auto c = static_cast<unsigned char>(text_[position_]);
    escaped = escaped || c == '\\' || c < 0x20;
    position_ += c == '\\' ? 2 : 1;
  }
  if (position_ >= text_.size()) {
    position_ = text_.size();
    if (plain != nullptr) *plain = false;
    return {};
  }
  ++position_;
  if (plain != nullptr) *plain = !escaped;
  return text_.substr(start, position_ - start);
}

// The text is not checked here; reaching the end of the text also stops it, and an empty result
// fails in ParseCopyNumber.
std::string_view CopyTextScanner::NumberText() {
  std::size_t start = position_;
  while (position_ < text_.size() && text_[position_] != ',' && text_[position_] != ']' &&
         text_[position_] != '}') {
    ++position_;
  }
  return text_.substr(start, position_ - start);
}

// For "#12" the '#' is skipped, the digits give index 12, and the list is found only when there
// are at least 13 lists. With no digit, from_chars fails and the answer is null.
const std::vector<double>* CopyTextScanner::List() {
  std::size_t start = ++position_;
  while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
    ++position_;
  std::size_t index = 0;
  std::from_chars_result parsed =
      std::from_chars(text_.data() + start, text_.data() + position_, index);
  if (parsed.ec != std::errc() || index >= number_lists_.size()) return nullptr;
  return &number_lists_[index];
}

// An empty literal is what StringLiteral returns for a literal that never ends.
std::optional<std::string> CarriedKey(std::string_view literal) {
  if (literal.empty()) return std::nullopt;
  const std::u16string key = DecodeJsonStringLiteral(literal);
  if (key.find(u'\0') != std::u16string::npos || HasLoneSurrogate(key)) return std::nullopt;
  return WideToUtf8(key);
}

// The engine's NaN and infinity spellings are matched as whole words first.
bool ParseCopyNumber(std::string_view digits, double* number) {
  if (digits == "NaN") {
    *number = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (digits == "Infinity" || digits == "-Infinity") {
    *number = digits[0] == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
    return true;
  }
  *number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *number);
  // Any other text must be a number that from_chars uses up entirely. "1x" stops early and fails,
  // and empty text fails too.
  return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace quorvane
