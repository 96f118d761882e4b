#include "common/posix_to_pcre2.h"

#include <cstddef>
#include <cstdio>
#include <optional>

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
  ForEachByteRun(set, [&](int first, int last) {
    out += Hex(static_cast<unsigned char>(first));
    if (last > first) {
      out += '-';
      out += Hex(static_cast<unsigned char>(last));
    }
  });
  out += ']';
  return out;
}

// The length in bytes of every string the node matches, when all have one.
std::optional<std::size_t> FixedWidth(const RegexNode& node) {
  using Kind = RegexNode::Kind;
  switch (node.kind) {
    case Kind::kEmpty:
    case Kind::kAnchor:
      return 0;
    case Kind::kLiteral:
      return node.text.size();
    case Kind::kAny:
    case Kind::kSet:
      return 1;
    case Kind::kGroup:
      return FixedWidth(node.children[0]);
    case Kind::kSequence: {
      std::size_t total = 0;
      for (const RegexNode& child : node.children) {
        const std::optional<std::size_t> width = FixedWidth(child);
        if (!width) return std::nullopt;
        total += *width;
      }
      return total;
    }
    case Kind::kAlternation: {
      const std::optional<std::size_t> first = FixedWidth(node.children[0]);
      for (const RegexNode& child : node.children) {
        if (!first || FixedWidth(child) != first) return std::nullopt;
      }
      return first;
    }
    case Kind::kRepeat: {
      if (node.max == 0) return 0;
      const std::optional<std::size_t> item = FixedWidth(node.children[0]);
      if (item == std::size_t{0}) return 0;
      if (!item || node.min != node.max) return std::nullopt;
      return *item * static_cast<std::size_t>(node.min);
    }
    default:
      return std::nullopt;
  }
}

bool ClosedUnderCase(const ByteSet& set) {
  for (int b = 'a'; b <= 'z'; ++b) {
    if (set[b] != set[b - 32]) return false;
  }
  return true;
}

class Pcre2Pieces : public RegexTextPieces {
 public:
  explicit Pcre2Pieces(bool ignore_case) : ignore_case_(ignore_case) {}

  void Leaf(const RegexNode& node, std::string* out) const override {
    using Kind = RegexNode::Kind;
    switch (node.kind) {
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
      default:  // empty, or never in plain syntax
        return;
    }
  }

  // PCRE2 10.42's JIT compiler marks a repeated byte or set that follows a
  // group of alternatives to fail at once wherever it starts at or before
  // the place it last gave up, as if the group always matched one length:
  // "(a.|a)y*x" misses "ax" once "a." has been tried. The compiler stops
  // marking at an assertion, so an empty one ahead of each such group, true
  // everywhere, keeps the marks only on the repeats before it.
  std::string_view GroupOpening(const RegexNode& group) const override {
    const RegexNode& inner = group.children[0];
    if (inner.kind == RegexNode::Kind::kAlternation && !FixedWidth(inner)) return "(?=)(?:";
    return "(?:";
  }

  void Quantifier(const RegexNode& repeat, std::string* out) const override {
    const int min = repeat.min;
    const int max = repeat.max;
    if (min == 0 && max < 0) {
      *out += '*';
    } else if (min == 1 && max < 0) {
      *out += '+';
    } else if (min == 0 && max == 1) {
      *out += '?';
    } else {
      *out += "{" + std::to_string(min);
      if (max != min) {
        *out += ',';
        if (max >= 0) *out += std::to_string(max);
      }
      *out += '}';
    }
  }

 private:
  bool ignore_case_;
};

}  // namespace

std::optional<std::string> PosixToPcre2(const RegexSyntax& syntax) {
  if (!syntax.read || !syntax.plain) return std::nullopt;
  std::string out;
  WriteRegexText(syntax.root, Pcre2Pieces(syntax.ignore_case), &out);
  return out;
}

std::optional<std::string> PosixToPcre2(std::string_view pattern, bool ignore_case) {
  return PosixToPcre2(ReadRegexSyntax(pattern, ignore_case));
}

}  // namespace quorvane
