#include "common/posix_pattern_text.h"

#include <string.h>

namespace quorvane {
namespace {

// The capture groups in the node and below it.
int CountGroups(const RegexNode& node) {
  int count = node.kind == RegexNode::Kind::kGroup && node.text == "(" ? 1 : 0;
  for (const RegexNode& child : node.children) count += CountGroups(child);
  return count;
}

void AppendRange(int first, int last, std::string* out) {
  *out += static_cast<char>(first);
  if (last > first + 1) *out += '-';
  if (last > first) *out += static_cast<char>(last);
}

// The set as a bracket expression listing its bytes (a text never holds a
// NUL, so that byte is left out). The bytes that mean something inside a
// bracket expression stand where they mean nothing: "]" first, "[" and "^"
// after some other member, "-" last.
std::string BracketText(ByteSet set) {
  set.reset(0);
  if (set.none()) return "[^\x01-\xff]";  // only NUL, which no text holds
  const bool close = set[']'];
  const bool open = set['['];
  const bool caret = set['^'];
  const bool dash = set['-'];
  for (const char special : {']', '[', '^', '-'}) set.reset(static_cast<unsigned char>(special));
  std::string out = "[";
  if (close) out += ']';
  ForEachByteRun(set, [&](int first, int last) { AppendRange(first, last, &out); });
  if (open) out += '[';
  if (caret) {
    // "^" first would negate: after "-" it is a member as well, and alone
    // it is written as a literal.
    if (out.size() == 1) return dash ? "[-^]" : "\\^";
    out += '^';
  }
  if (dash) out += '-';
  return out + "]";
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class PosixPieces : public RegexTextPieces {
 public:
  PosixPieces(bool keep_group_numbers, bool spell_out_case)
      : keep_group_numbers_(keep_group_numbers), spell_out_case_(spell_out_case) {}

  void Leaf(const RegexNode& node, std::string* out) const override {
    using Kind = RegexNode::Kind;
    switch (node.kind) {
      case Kind::kLiteral:
        for (const char c : node.text) {
          if (spell_out_case_ && IsAsciiLetter(c)) {
            *out += '[';
            *out += static_cast<char>(c & ~0x20);
            *out += static_cast<char>(c | 0x20);
            *out += ']';
            continue;
          }
          if (strchr(".[]\\()*+?{}|^$", c) != nullptr) *out += '\\';
          *out += c;
        }
        return;
      case Kind::kAny:
        *out += '.';
        return;
      case Kind::kSet:
        *out += BracketText(node.set);
        return;
      case Kind::kAnchor:
      case Kind::kOpaque:
        *out += node.text;
        return;
      default:
        return;
    }
  }

  std::string_view GroupOpening(const RegexNode& group) const override { return group.text; }

  void Quantifier(const RegexNode& repeat, std::string* out) const override { *out += repeat.text; }

  // TRE takes a reference to a group that took no part as empty, as it
  // takes an empty group.
  void LeftOut(const RegexNode& repeat, std::string* out) const override {
    if (!keep_group_numbers_) return;
    for (int i = CountGroups(repeat); i > 0; --i) *out += "()";
  }

 private:
  bool keep_group_numbers_;
  bool spell_out_case_;
};

}  // namespace

std::string TreSafePattern(const RegexSyntax& syntax) {
  std::string out;
  WriteRegexText(syntax.root, PosixPieces(syntax.has_back_reference, false), &out);
  return out;
}

std::string CaseFreePattern(const RegexSyntax& syntax) {
  std::string out;
  WriteRegexText(syntax.root, PosixPieces(false, syntax.ignore_case), &out);
  return out;
}

}  // namespace quorvane
