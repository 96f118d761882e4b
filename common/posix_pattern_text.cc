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

bool RepeatsAtMostZeroTimes(const RegexNode* node) {
  for (; node->kind == RegexNode::Kind::kRepeat; node = &node->children[0]) {
    if (node->max == 0) return true;
  }
  return false;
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
  for (int c = 1; c < 256;) {
    if (!set[c]) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < 256 && set[last + 1]) ++last;
    AppendRange(c, last, &out);
    c = last + 1;
  }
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

class Writer {
 public:
  Writer(bool keep_group_numbers, bool spell_out_case)
      : keep_group_numbers_(keep_group_numbers), spell_out_case_(spell_out_case) {}

  void Write(const RegexNode& node, std::string* out) const {
    using Kind = RegexNode::Kind;
    switch (node.kind) {
      case Kind::kEmpty:
        return;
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
      case Kind::kGroup:
        *out += node.text;
        Write(node.children[0], out);
        *out += ')';
        return;
      case Kind::kSequence:
        for (const RegexNode& child : node.children) Write(child, out);
        return;
      case Kind::kAlternation:
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          if (i > 0) *out += '|';
          Write(node.children[i], out);
        }
        return;
      case Kind::kRepeat:
        if (RepeatsAtMostZeroTimes(&node)) {
          if (keep_group_numbers_) {
            for (int i = CountGroups(node); i > 0; --i) *out += "()";
          }
          return;
        }
        Write(node.children[0], out);
        *out += node.text;
        return;
    }
  }

 private:
  bool keep_group_numbers_;
  bool spell_out_case_;
};

}  // namespace

std::string TreSafePattern(const RegexSyntax& syntax) {
  std::string out;
  Writer(syntax.has_back_reference, false).Write(syntax.root, &out);
  return out;
}

std::string CaseFreePattern(const RegexSyntax& syntax) {
  std::string out;
  Writer(false, syntax.ignore_case).Write(syntax.root, &out);
  return out;
}

}  // namespace quorvane
