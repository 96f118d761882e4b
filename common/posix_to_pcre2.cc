#include "common/posix_to_pcre2.h"

#include <cstdio>

namespace quorvane {
namespace {

bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Hex(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "\\x{%02x}", c);
  return buffer;
}

// One byte as a PCRE2 literal: letters and digits as themselves, every other
// byte escaped, so that no byte is read as syntax.
std::string LiteralByte(unsigned char c) {
  return IsAsciiLetterOrDigit(c) ? std::string(1, static_cast<char>(c)) : Hex(c);
}

// A byte set as an explicit PCRE2 class of ranges; never negated, so that
// CASELESS (adding each member's other case) leaves a set closed under case
// as it is.
std::string SetText(const ByteSet& set) {
  if (set.none()) return "(?!)";
  if (set.count() == 1) {
    for (int c = 0; c < 256; ++c) {
      if (set[c]) return LiteralByte(static_cast<unsigned char>(c));
    }
  }
  std::string out = "[";
  for (int c = 0; c < 256;) {
    if (!set[c]) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < 256 && set[last + 1]) ++last;
    out += Hex(static_cast<unsigned char>(c));
    if (last > c) {
      out += '-';
      out += Hex(static_cast<unsigned char>(last));
    }
    c = last + 1;
  }
  out += ']';
  return out;
}

bool ClosedUnderCase(const ByteSet& set) {
  for (int b = 'a'; b <= 'z'; ++b) {
    if (set[b] != set[b - 32]) return false;
  }
  return true;
}

std::string Quantifier(int min, int max) {
  if (min == 0 && max < 0) return "*";
  if (min == 1 && max < 0) return "+";
  if (min == 0 && max == 1) return "?";
  std::string out = "{" + std::to_string(min);
  if (max != min) {
    out += ',';
    if (max >= 0) out += std::to_string(max);
  }
  return out + "}";
}

class Writer {
 public:
  explicit Writer(bool ignore_case) : ignore_case_(ignore_case) {}

  void Write(const RegexNode& node, std::string* out) const {
    using Kind = RegexNode::Kind;
    switch (node.kind) {
      case Kind::kEmpty:
      case Kind::kOpaque:  // never in plain syntax
        return;
      case Kind::kLiteral:
        for (const char c : node.text) *out += LiteralByte(static_cast<unsigned char>(c));
        return;
      case Kind::kAny:
        *out += '.';  // any byte, newline included (DOTALL)
        return;
      case Kind::kSet:
        // CASELESS would add the other case of each member: a set not
        // closed under case is matched as it is.
        if (ignore_case_ && !ClosedUnderCase(node.set)) {
          *out += "(?-i:" + SetText(node.set) + ")";
        } else {
          *out += SetText(node.set);
        }
        return;
      case Kind::kAnchor:
        // The text's very start, or its very end (DOLLAR_ENDONLY).
        *out += node.text;
        return;
      case Kind::kGroup:
        *out += "(?:";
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
        // An item repeated at most zero times matches the empty string only.
        if (node.max == 0) return;
        Write(node.children[0], out);
        *out += Quantifier(node.min, node.max);
        return;
    }
  }

 private:
  bool ignore_case_;
};

}  // namespace

std::optional<std::string> PosixToPcre2(const RegexSyntax& syntax) {
  if (!syntax.read || !syntax.plain) return std::nullopt;
  std::string out;
  Writer(syntax.ignore_case).Write(syntax.root, &out);
  return out;
}

std::optional<std::string> PosixToPcre2(std::string_view pattern, bool ignore_case) {
  return PosixToPcre2(ReadRegexSyntax(pattern, ignore_case));
}

}  // namespace quorvane
