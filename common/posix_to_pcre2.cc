#include "common/posix_to_pcre2.h"

#include <string.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <vector>

#include "common/posix_interval.h"

namespace quorvane {
namespace {

using ByteSet = std::bitset<256>;

// Bytes first to last, both included.
struct Range {
  int first;
  int last;
};

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// The C locale's character classes: ASCII only.
bool InClass(std::string_view name, unsigned char c) {
  const bool upper = IsAsciiUpper(c);
  const bool lower = IsAsciiLower(c);
  const bool digit = IsAsciiDigit(c);
  const bool graph = c >= 0x21 && c <= 0x7E;
  if (name == "alpha") return upper || lower;
  if (name == "upper") return upper;
  if (name == "lower") return lower;
  if (name == "digit") return digit;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  if (name == "alnum") return upper || lower || digit;
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "punct") return graph && !upper && !lower && !digit;
  if (name == "print") return c == ' ' || graph;
  if (name == "graph") return graph;
  return name == "cntrl" && (c < 0x20 || c == 0x7F);
}

bool IsKnownClass(std::string_view name) {
  static const char* const kNames[] = {"alpha", "upper", "lower", "digit", "xdigit", "alnum",
                                       "space", "blank", "punct", "print", "graph",  "cntrl"};
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return false;
}

std::string Hex(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "\\x{%02x}", c);
  return buffer;
}

// One byte as a PCRE2 literal: letters and digits as themselves, every other
// byte escaped, so that no byte is read as syntax.
std::string LiteralByte(unsigned char c) {
  if (IsAsciiUpper(c) || IsAsciiLower(c) || IsAsciiDigit(c)) return std::string(1, char(c));
  return Hex(c);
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

// A group opened by `open` around `inner`.
std::string Wrapped(const char* open, const std::string& inner) {
  std::string out = open;
  out += inner;
  out += ')';
  return out;
}

class Translator {
 public:
  Translator(std::string_view pattern, bool ignore_case)
      : pattern_(pattern), ignore_case_(ignore_case) {}

  std::optional<std::string> Translate() {
    std::string out = Alternation(0);
    if (failed_ || position_ != pattern_.size()) return std::nullopt;
    return out;
  }

 private:
  bool AtEnd() const { return position_ >= pattern_.size(); }
  unsigned char Peek() const { return static_cast<unsigned char>(pattern_[position_]); }

  std::string Fail() {
    failed_ = true;
    position_ = pattern_.size();
    return std::string();
  }

  std::string Alternation(int depth) {
    if (depth > kMaxPatternDepth) return Fail();
    std::string out = Sequence(depth);
    while (!failed_ && !AtEnd() && Peek() == '|') {
      ++position_;
      out += '|';
      out += Sequence(depth);
    }
    return out;
  }

  std::string Sequence(int depth) {
    std::string out;
    while (!failed_ && !AtEnd() && Peek() != '|' && Peek() != ')') out += Quantified(depth);
    return out;
  }

  std::string Quantified(int depth) {
    const unsigned char first = Peek();
    std::string atom = Atom(depth);
    if (failed_ || AtEnd()) return atom;
    std::string quantifier;
    switch (Peek()) {
      case '*':
      case '+':
      case '?':
        quantifier = std::string(1, char(Peek()));
        ++position_;
        break;
      case '{':
        quantifier = Bound();
        break;
      default:
        return atom;
    }
    // A quantifier after another, or on an anchor, is read differently by
    // different engines.
    if (failed_ || first == '^' || first == '$') return Fail();
    if (!AtEnd() && strchr("*+?{", Peek()) != nullptr) return Fail();
    return atom + quantifier;
  }

  // "{n}", "{n,}" or "{n,m}".
  std::string Bound() {
    int min = 0;
    int max = 0;  // -1: no bound
    if (!ReadInterval(pattern_, &position_, &min, &max)) return Fail();
    // TRE misreads an item repeated at most zero times inside a repeated
    // group ("(ab{0}|c){2}" matches "a").
    if (max == 0) return Fail();
    std::string out = "{";
    out += std::to_string(min);
    if (max != min) {
      out += ',';
      if (max >= 0) out += std::to_string(max);
    }
    out += '}';
    return out;
  }

  std::string Atom(int depth) {
    const unsigned char c = Peek();
    switch (c) {
      case '(': {
        ++position_;
        if (!AtEnd() && Peek() == '?') return Fail();
        std::string inner = Alternation(depth + 1);
        if (failed_ || AtEnd() || Peek() != ')') return Fail();
        ++position_;
        return Wrapped("(?:", inner);
      }
      case '[':
        return Bracket();
      case '.':
        ++position_;
        return ".";  // any byte, newline included (DOTALL)
      case '^':
        if (position_ != 0) return Fail();
        ++position_;
        return "^";
      case '$':
        if (position_ != pattern_.size() - 1) return Fail();
        ++position_;
        return "$";  // the text's very end (DOLLAR_ENDONLY)
      case '\\':
        return Escape();
      default:
        break;
    }
    if (strchr("*+?{}])", c) != nullptr) return Fail();
    ++position_;
    return LiteralByte(c);
  }

  std::string Escape() {
    ++position_;  // '\\'
    if (AtEnd()) return Fail();
    const unsigned char c = Peek();
    ++position_;
    // Escaped special characters, and the punctuation TRE takes as itself.
    if (strchr(".[]\\()*+?{}|^$!\"#%&,-/:;=@_~", c) != nullptr) return LiteralByte(c);
    return Fail();
  }

  // A bracket expression, as TRE builds it under the C locale: a list of
  // byte ranges (classes expanded, other-case ranges added with
  // ignore_case), their union or, for "[^...]", its complement.
  std::string Bracket() {
    ++position_;  // '['
    bool negated = false;
    if (!AtEnd() && Peek() == '^') {
      negated = true;
      ++position_;
    }
    std::vector<Range> items;
    bool first = true;
    while (true) {
      if (AtEnd()) return Fail();
      const unsigned char c = Peek();
      if (c == ']' && !first) break;
      if (c == '\\') return Fail();
      if (c == '[' && position_ + 1 < pattern_.size() &&
          strchr(":.=", pattern_[position_ + 1]) != nullptr) {
        if (pattern_[position_ + 1] != ':') return Fail();
        const std::size_t end = pattern_.find(":]", position_ + 2);
        if (end == std::string_view::npos) return Fail();
        const std::string_view name = pattern_.substr(position_ + 2, end - position_ - 2);
        if (!IsKnownClass(name)) return Fail();
        AddClass(name, &items);
        position_ = end + 2;
        // A class cannot start a range.
        if (!AtEnd() && Peek() == '-' && position_ + 1 < pattern_.size() &&
            pattern_[position_ + 1] != ']') {
          return Fail();
        }
        first = false;
        continue;
      }
      ++position_;
      const bool range = !AtEnd() && Peek() == '-' && position_ + 1 < pattern_.size() &&
                         pattern_[position_ + 1] != ']';
      // "-" only first, last, or as a plain range's end.
      if (c == '-' && !first && (range || AtEnd() || Peek() != ']')) return Fail();
      unsigned char last = c;
      if (range) {
        if (c == '-') return Fail();
        last = static_cast<unsigned char>(pattern_[position_ + 1]);
        if (last == '\\' || last == '-') return Fail();
        if (last == '[' && position_ + 2 < pattern_.size() &&
            strchr(":.=", pattern_[position_ + 2]) != nullptr) {
          return Fail();
        }
        if (last < c) return Fail();
        position_ += 2;
      }
      AddRange(c, last, &items);
      first = false;
    }
    ++position_;  // ']'
    const std::optional<ByteSet> set = negated ? Complement(items) : Union(items);
    if (!set) return Fail();
    // CASELESS would add the other case of each member: a set not closed
    // under case is matched as it is.
    if (ignore_case_ && !ClosedUnderCase(*set)) return Wrapped("(?-i:", SetText(*set));
    return SetText(*set);
  }

  void AddClass(std::string_view name, std::vector<Range>* items) const {
    int start = -1;
    for (int b = 0; b <= 256; ++b) {
      const bool in =
          b < 256 && (InClass(name, static_cast<unsigned char>(b)) ||
                      (ignore_case_ && (InClass(name, static_cast<unsigned char>(ToLower(b))) ||
                                        InClass(name, static_cast<unsigned char>(ToUpper(b))))));
      if (in && start < 0) start = b;
      if (!in && start >= 0) {
        items->push_back({start, b - 1});
        start = -1;
      }
    }
  }

  // The range, then with ignore_case the other case of each run of letters
  // in it.
  void AddRange(int first, int last, std::vector<Range>* items) const {
    items->push_back({first, last});
    if (!ignore_case_) return;
    int c = first;
    while (c <= last) {
      if (IsAsciiLower(static_cast<unsigned char>(c)) ||
          IsAsciiUpper(static_cast<unsigned char>(c))) {
        const bool lower = IsAsciiLower(static_cast<unsigned char>(c));
        const int run_first = c;
        while (c + 1 <= last && (lower ? IsAsciiLower(static_cast<unsigned char>(c + 1))
                                       : IsAsciiUpper(static_cast<unsigned char>(c + 1)))) {
          ++c;
        }
        items->push_back({Other(run_first), Other(c)});
      }
      ++c;
    }
  }

  static int ToLower(int c) { return IsAsciiUpper(static_cast<unsigned char>(c)) ? c + 32 : c; }
  static int ToUpper(int c) { return IsAsciiLower(static_cast<unsigned char>(c)) ? c - 32 : c; }
  static int Other(int c) { return IsAsciiLower(static_cast<unsigned char>(c)) ? c - 32 : c + 32; }

  static ByteSet Union(const std::vector<Range>& items) {
    ByteSet set;
    for (const Range& r : items) {
      for (int b = r.first; b <= r.last; ++b) set.set(b);
    }
    return set;
  }

  // The complement of the items' union. TRE builds it from the items sorted
  // by their first byte, keeping a gap only after an item that overlaps
  // none before it; where items overlap, that takes in bytes the union holds
  // (and items of one first byte are in no fixed order). Such a bracket
  // expression is read differently by TRE and the C library: refused.
  static std::optional<ByteSet> Complement(std::vector<Range> items) {
    std::sort(items.begin(), items.end(), [](const Range& a, const Range& b) {
      return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    int covered_to = 0;  // one past the furthest byte of the items so far
    for (const Range& r : items) {
      if (r.first < covered_to && r.last >= covered_to) return std::nullopt;
      covered_to = std::max(covered_to, r.last + 1);
    }
    return Union(items).flip();
  }

  static bool ClosedUnderCase(const ByteSet& set) {
    for (int b = 'a'; b <= 'z'; ++b) {
      if (set[b] != set[b - 32]) return false;
    }
    return true;
  }

  std::string_view pattern_;
  bool ignore_case_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<std::string> PosixToPcre2(std::string_view pattern, bool ignore_case) {
  pattern = pattern.substr(0, pattern.find('\0'));
  return Translator(pattern, ignore_case).Translate();
}

}  // namespace quorvane
