#include "common/regex_syntax.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quorvane {
namespace {

// Bytes first to last, both included.
struct Range {
  int first;
  int last;
};

// TRE's escapes of control characters, and the bytes they stand for.
constexpr char kControlEscapes[] = "tnrfea";
constexpr char kControlBytes[] = "\t\n\r\f\x1b\a";
// TRE's class escapes, each followed by its complement: "\\w" is
// "[[:alnum:]_]", "\\s" "[[:space:]]", "\\d" "[[:digit:]]".
constexpr char kClassEscapes[] = "wWsSdD";
constexpr std::string_view kClassEscapeNames[] = {"alnum", "space", "digit"};

bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(int c) { return c >= 'a' && c <= 'z'; }
int ToLower(int c) { return IsAsciiUpper(c) ? c + 32 : c; }
int ToUpper(int c) { return IsAsciiLower(c) ? c - 32 : c; }
int OtherCase(int c) { return IsAsciiLower(c) ? c - 32 : c + 32; }

// The C locale's character classes: ASCII only.
bool InClass(std::string_view name, int c) {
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

constexpr std::string_view kClassNames[] = {"alpha", "upper", "lower", "digit", "xdigit", "alnum",
                                            "space", "blank", "punct", "print", "graph",  "cntrl"};

bool IsKnownClass(std::string_view name) {
  return std::find(std::begin(kClassNames), std::end(kClassNames), name) != std::end(kClassNames);
}

// The bytes of a known class, with ignore_case also those whose other case
// is in it; worked out once.
const ByteSet& ClassBytes(std::string_view name, bool ignore_case) {
  static const auto tables = [] {
    std::array<std::array<ByteSet, 2>, std::size(kClassNames)> all{};
    for (std::size_t k = 0; k < std::size(kClassNames); ++k) {
      for (int b = 0; b < 256; ++b) {
        const std::string_view n = kClassNames[k];
        all[k][0][static_cast<std::size_t>(b)] = InClass(n, b);
        all[k][1][static_cast<std::size_t>(b)] =
            InClass(n, b) || InClass(n, ToLower(b)) || InClass(n, ToUpper(b));
      }
    }
    return all;
  }();
  const auto index = static_cast<std::size_t>(
      std::find(std::begin(kClassNames), std::end(kClassNames), name) - std::begin(kClassNames));
  return tables[index][ignore_case ? 1 : 0];
}

ByteSet Union(const std::vector<Range>& items) {
  ByteSet set;
  for (const Range& r : items) {
    for (int b = r.first; b <= r.last; ++b) set.set(static_cast<std::size_t>(b));
  }
  return set;
}

// Whether TRE complements these items wrongly. It builds "[^...]" from the
// items sorted by their first byte, keeping a gap only after an item that
// overlaps none before it, so where items overlap it takes in bytes the
// union holds.
bool TreMisreadsComplement(std::vector<Range> items) {
  std::sort(items.begin(), items.end(), [](const Range& a, const Range& b) {
    return a.first != b.first ? a.first < b.first : a.last < b.last;
  });
  int covered_to = 0;  // one past the furthest byte of the items so far
  for (const Range& r : items) {
    if (r.first < covered_to && r.last >= covered_to) return true;
    covered_to = std::max(covered_to, r.last + 1);
  }
  return false;
}

bool IsDigitChar(char c) { return IsAsciiDigit(static_cast<unsigned char>(c)); }

bool ReadNumber(std::string_view pattern, std::size_t* position, int* value) {
  if (*position >= pattern.size() || !IsDigitChar(pattern[*position])) return false;
  *value = 0;
  while (*position < pattern.size() && IsDigitChar(pattern[*position])) {
    *value = *value * 10 + (pattern[*position] - '0');
    if (*value > kMaxRepeatBound) return false;
    ++*position;
  }
  return true;
}

// The interval "{n}", "{n,}" or "{n,m}" whose '{' is at *position: moves
// past its '}' (*max -1: no bound). Fails on a bound over kMaxRepeatBound,
// m < n, or anything else (TRE's approximate-matching forms among it).
bool ReadInterval(std::string_view pattern, std::size_t* position, int* min, int* max) {
  ++*position;  // '{'
  if (!ReadNumber(pattern, position, min)) return false;
  *max = *min;
  if (*position < pattern.size() && pattern[*position] == ',') {
    ++*position;
    *max = -1;
    if (*position < pattern.size() && IsDigitChar(pattern[*position]) &&
        !ReadNumber(pattern, position, max)) {
      return false;
    }
  }
  if (*position >= pattern.size() || pattern[*position] != '}') return false;
  ++*position;
  return *max < 0 || *min <= *max;
}

RegexNode Leaf(RegexNode::Kind kind, std::string text = std::string()) {
  RegexNode node;
  node.kind = kind;
  node.text = std::move(text);
  return node;
}

RegexNode Parent(RegexNode::Kind kind, std::vector<RegexNode> children) {
  RegexNode node;
  node.kind = kind;
  node.children = std::move(children);
  return node;
}

class SyntaxReader {
 public:
  SyntaxReader(std::string_view pattern, bool ignore_case)
      : pattern_(pattern), ignore_case_(ignore_case) {}

  RegexSyntax Read() {
    RegexSyntax syntax;
    syntax.ignore_case = ignore_case_;
    syntax.root = Alternation(0);
    if (failed_ || position_ != pattern_.size()) return RegexSyntax{};
    syntax.read = true;
    syntax.plain = plain_ && !anchors_inside_;
    syntax.anchors_inside = plain_ && anchors_inside_;
    syntax.tre_misreads = tre_misreads_;
    syntax.has_back_reference = has_back_reference_;
    return syntax;
  }

 private:
  bool AtEnd() const { return position_ >= pattern_.size(); }
  char Peek() const { return pattern_[position_]; }
  bool NextIs(std::size_t offset, const char* any_of) const {
    return position_ + offset < pattern_.size() &&
           strchr(any_of, pattern_[position_ + offset]) != nullptr;
  }

  RegexNode GiveUp() {
    failed_ = true;
    position_ = pattern_.size();
    return RegexNode{};
  }

  RegexNode Opaque(std::size_t start) {
    return Leaf(RegexNode::Kind::kOpaque, std::string(pattern_.substr(start, position_ - start)));
  }

  RegexNode Alternation(int depth) {
    if (depth > kMaxPatternDepth) return GiveUp();
    std::vector<RegexNode> branches;
    branches.push_back(Sequence(depth));
    while (!failed_ && !AtEnd() && Peek() == '|') {
      ++position_;
      branches.push_back(Sequence(depth));
    }
    if (failed_) return RegexNode{};
    if (branches.size() == 1) return std::move(branches[0]);
    return Parent(RegexNode::Kind::kAlternation, std::move(branches));
  }

  // Unrepeated literals next to each other join into one run.
  RegexNode Sequence(int depth) {
    std::vector<RegexNode> items;
    while (!failed_ && !AtEnd() && Peek() != '|' && Peek() != ')') {
      RegexNode item = Quantified(depth);
      if (failed_) return RegexNode{};
      if (item.kind == RegexNode::Kind::kLiteral && !items.empty() &&
          items.back().kind == RegexNode::Kind::kLiteral) {
        items.back().text += item.text;
        continue;
      }
      items.push_back(std::move(item));
    }
    if (items.empty()) return RegexNode{};
    if (items.size() == 1) return std::move(items[0]);
    return Parent(RegexNode::Kind::kSequence, std::move(items));
  }

  RegexNode Quantified(int depth) {
    const char first = Peek();
    RegexNode item = Atom(depth);
    int quantifiers = 0;
    while (!failed_ && !AtEnd()) {
      const std::size_t start = position_;
      int min = 0;
      int max = -1;
      const char c = Peek();
      if (c == '*') {
        ++position_;
      } else if (c == '+') {
        ++position_;
        min = 1;
      } else if (c == '?') {
        ++position_;
        max = 1;
      } else if (c == '{') {
        if (!ReadInterval(pattern_, &position_, &min, &max)) return GiveUp();
      } else {
        break;
      }
      // Engines differ on a quantifier after another ("*?" is lazy in TRE)
      // and on a repeated anchor. Each one more nests the tree deeper.
      if (quantifiers > 0 || first == '^' || first == '$') plain_ = false;
      if (++quantifiers > kMaxStackedQuantifiers) return GiveUp();
      if (max == 0) tre_misreads_ = true;
      RegexNode repeat = Parent(RegexNode::Kind::kRepeat, {});
      repeat.children.push_back(std::move(item));
      repeat.min = min;
      repeat.max = max;
      repeat.text = std::string(pattern_.substr(start, position_ - start));
      item = std::move(repeat);
    }
    return item;
  }

  RegexNode Atom(int depth) {
    const char c = Peek();
    switch (c) {
      case '(': {
        ++position_;
        // TRE's group without capture; its other (?...) forms set flags.
        std::string open = "(";
        if (!AtEnd() && Peek() == '?') {
          if (!NextIs(1, ":")) return GiveUp();
          position_ += 2;
          open = "(?:";
          plain_ = false;
        }
        RegexNode inner = Alternation(depth + 1);
        if (failed_ || AtEnd() || Peek() != ')') return GiveUp();
        ++position_;
        std::vector<RegexNode> children;
        children.push_back(std::move(inner));
        RegexNode group = Parent(RegexNode::Kind::kGroup, std::move(children));
        group.text = std::move(open);
        return group;
      }
      case '[':
        return Bracket();
      case '.':
        ++position_;
        return Leaf(RegexNode::Kind::kAny);
      case '^':
      case '$':
        // Engines differ on anchors inside a pattern; only the pattern's
        // own ends are plain.
        if (position_ != (c == '^' ? 0 : pattern_.size() - 1)) anchors_inside_ = true;
        ++position_;
        return Leaf(RegexNode::Kind::kAnchor, std::string(1, c));
      case '\\':
        return Escape();
      default:
        break;
    }
    // Quantifiers with nothing to repeat, and an interval's brace out of
    // place; a lone "]" or "}" is itself.
    if (strchr("*+?{", c) != nullptr) return GiveUp();
    ++position_;
    return Leaf(RegexNode::Kind::kLiteral, std::string(1, c));
  }

  RegexNode Escape() {
    const std::size_t start = position_;
    ++position_;  // '\\'
    if (AtEnd()) return GiveUp();
    const char c = Peek();
    ++position_;
    // Escaped special characters, and the punctuation TRE takes as itself.
    if (strchr(".[]\\()*+?{}|^$!\"#%&',-/:;=@_`~", c) != nullptr) {
      return Leaf(RegexNode::Kind::kLiteral, std::string(1, c));
    }
    // TRE's control characters and its classes, which it reads as the
    // bracket expressions they stand for.
    if (const char* control = strchr(kControlEscapes, c)) {
      return Leaf(RegexNode::Kind::kLiteral,
                  std::string(1, kControlBytes[control - kControlEscapes]));
    }
    if (const char* shorthand = strchr(kClassEscapes, c)) {
      const std::size_t index = static_cast<std::size_t>(shorthand - kClassEscapes);
      std::vector<Range> items;
      AddClass(kClassEscapeNames[index / 2], &items);
      if (index / 2 == 0) AddRange('_', '_', &items);
      RegexNode node = Leaf(RegexNode::Kind::kSet);
      node.set = index % 2 == 0 ? Union(items) : ~Union(items);
      return node;
    }
    // Word boundaries and back references: TRE's own.
    if (strchr("bB<>123456789", c) != nullptr) {
      plain_ = false;
      if (IsDigitChar(c)) has_back_reference_ = true;
      return Opaque(start);
    }
    return GiveUp();
  }

  // A bracket expression, as TRE builds it under the C locale: a list of
  // byte ranges (classes expanded, other-case ranges added with
  // ignore_case; a backslash is itself), their union or, for "[^...]", its
  // complement. Forms that engines may read differently (collating
  // elements, equivalence classes, a class or "-" where a range end
  // belongs, reversed ranges) are kept as written.
  RegexNode Bracket() {
    const std::size_t start = position_;
    ++position_;  // '['
    bool negated = false;
    if (!AtEnd() && Peek() == '^') {
      negated = true;
      ++position_;
    }
    std::vector<Range> items;
    bool exact = true;
    bool first = true;
    while (true) {
      if (AtEnd()) return GiveUp();
      const auto c = static_cast<unsigned char>(Peek());
      if (c == ']' && !first) break;
      if (c == '[' && NextIs(1, ":.=")) {
        const char kind = pattern_[position_ + 1];
        const std::size_t end = pattern_.find(std::string{kind, ']'}, position_ + 2);
        if (end == std::string_view::npos) return GiveUp();
        const std::string_view inside = pattern_.substr(position_ + 2, end - position_ - 2);
        // Collating elements and equivalence classes, which TRE refuses,
        // and unknown classes.
        if (kind == ':' && IsKnownClass(inside)) {
          AddClass(inside, &items);
        } else {
          exact = false;
        }
        position_ = end + 2;
        // A class cannot start a range.
        if (!AtEnd() && Peek() == '-' && position_ + 1 < pattern_.size() && !NextIs(1, "]")) {
          exact = false;
        }
        first = false;
        continue;
      }
      ++position_;
      const bool range = !AtEnd() && Peek() == '-' && position_ + 1 < pattern_.size() &&
                         pattern_[position_ + 1] != ']';
      // "-" only first, last, or as a range's end.
      if (c == '-' && !first && (range || AtEnd() || Peek() != ']')) exact = false;
      auto last = c;
      if (range) {
        const auto end = static_cast<unsigned char>(pattern_[position_ + 1]);
        if (end == '[' && NextIs(2, ":.=")) {
          exact = false;  // read on from "-", then the class it begins
        } else {
          if ((c == '-' && !first) || end < c) exact = false;
          last = end;
          position_ += 2;
        }
      }
      if (exact) AddRange(c, last, &items);
      first = false;
    }
    ++position_;  // ']'
    if (!exact) {
      plain_ = false;
      return Opaque(start);
    }
    RegexNode node = Leaf(RegexNode::Kind::kSet);
    if (negated) {
      if (TreMisreadsComplement(items)) tre_misreads_ = true;
      node.set = ~Union(items);
    } else {
      node.set = Union(items);
    }
    return node;
  }

  void AddClass(std::string_view name, std::vector<Range>* items) const {
    ForEachByteRun(ClassBytes(name, ignore_case_), [&](int first, int last) {
      items->push_back({first, last});
    });
  }

  // The range, then with ignore_case the other case of each run of letters
  // in it.
  void AddRange(int first, int last, std::vector<Range>* items) const {
    items->push_back({first, last});
    if (!ignore_case_) return;
    for (int c = first; c <= last; ++c) {
      if (!IsAsciiLower(c) && !IsAsciiUpper(c)) continue;
      const bool lower = IsAsciiLower(c);
      const int run_first = c;
      while (c + 1 <= last && (lower ? IsAsciiLower(c + 1) : IsAsciiUpper(c + 1))) ++c;
      items->push_back({OtherCase(run_first), OtherCase(c)});
    }
  }

  std::string_view pattern_;
  bool ignore_case_;
  std::size_t position_ = 0;
  bool failed_ = false;
  bool plain_ = true;
  bool anchors_inside_ = false;
  bool tre_misreads_ = false;
  bool has_back_reference_ = false;
};

}  // namespace

void RegexTextPieces::LeftOut(const RegexNode&, std::string*) const {}

void WriteRegexText(const RegexNode& node, const RegexTextPieces& pieces, std::string* out) {
  using Kind = RegexNode::Kind;
  switch (node.kind) {
    case Kind::kGroup:
      *out += pieces.GroupOpening(node);
      WriteRegexText(node.children[0], pieces, out);
      *out += ')';
      return;
    case Kind::kSequence:
      for (const RegexNode& child : node.children) WriteRegexText(child, pieces, out);
      return;
    case Kind::kAlternation:
      for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) *out += '|';
        WriteRegexText(node.children[i], pieces, out);
      }
      return;
    case Kind::kRepeat:
      for (const RegexNode* item = &node; item->kind == Kind::kRepeat; item = &item->children[0]) {
        if (item->max == 0) {
          pieces.LeftOut(node, out);
          return;
        }
      }
      WriteRegexText(node.children[0], pieces, out);
      pieces.Quantifier(node, out);
      return;
    default:
      pieces.Leaf(node, out);
      return;
  }
}

RegexSyntax ReadRegexSyntax(std::string_view pattern, bool ignore_case) {
  return SyntaxReader(pattern.substr(0, pattern.find('\0')), ignore_case).Read();
}

}  // namespace quorvane
