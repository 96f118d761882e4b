// Reading the engine's copy text (ScriptValue::ReadCopyText) piece by piece,
// for the readers that turn it into page values or into JSON. The text is
// the engine's own; the readers treat anything malformed as a cut copy
// rather than trusting it.
#ifndef VELMORA_BRIDGE_COPY_TEXT_SCANNER_H_
#define VELMORA_BRIDGE_COPY_TEXT_SCANNER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script_value.h"

namespace quorvane {

class CopyTextScanner {
 public:
  CopyTextScanner(std::string_view text, const ScriptValue::NumberLists& number_lists)
      : text_(text), number_lists_(number_lists) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }
  void Skip() { ++position_; }
  bool Take(char expected) {
    if (Peek() != expected) return false;
    ++position_;
    return true;
  }
  // Gives up on the rest of the text.
  void SkipToEnd() { position_ = text_.size(); }

  // The literal from its opening quote (at Peek()) to its closing one, both
  // included; empty, with the rest of the text skipped, when it never ends.
  // `plain`, when given, tells whether the literal holds its text as it is:
  // no escape and no control character, so that its inside is the text's
  // UTF-8 (the copy escapes lone surrogates, so its UTF-8 form is whole).
  std::string_view StringLiteral(bool* plain = nullptr);

  // The text of a number, up to the next ',', ']' or '}'.
  std::string_view NumberText();

  // The list a "#k" (at Peek()) names; null when there is none.
  const std::vector<double>* List();

 private:
  std::string_view text_;
  const ScriptValue::NumberLists& number_lists_;
  std::size_t position_ = 0;
};

// The key that a literal which is not plain spells, as UTF-8; nothing when
// it is empty (unread) or holds NUL or a lone surrogate, which no key of a
// page value can carry.
std::optional<std::string> CarriedKey(std::string_view literal);

// The number a copy writes as `digits` (the engine's own form: "NaN",
// "Infinity", "-0", "1e+21"); false when it is not one.
bool ParseCopyNumber(std::string_view digits, double* number);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_COPY_TEXT_SCANNER_H_
