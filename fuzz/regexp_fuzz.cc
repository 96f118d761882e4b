// The REGEXP and REGEXPi answer (prefilter and engines, as the SQL functions
// give it) and the JIT matcher's own answer, against the C library's regexec
// in the C locale, on a pattern made from the input and a few texts.
//
// The input reads as text. Its first byte chooses the case: odd ignores it.
// Up to the first newline come the pattern's tokens, taken through a small
// grammar that mends what does not fit (a ")" with no group open, a
// quantifier with nothing to repeat, a reversed range), so that every input
// gives a pattern both engines take: literals, ".", groups nested a few
// deep, alternatives (empty ones too), "*", "+", "?", intervals of one
// digit such as "{0}" and "{1,2}", bracket expressions with ranges (which
// may overlap), classes ([:alpha:] written ":a") and negation, and the
// anchors "^" and "$" wherever they stand (never repeated).
// Every further line is a text; a carriage return in it stands for a
// newline.
#include <regex.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/c_locale_scope.h"
#include "common/jit_regex.h"
#include "common/regexp_condition.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr int kMaxGroupDepth = 4;
constexpr std::size_t kMaxPatternTokens = 64;
constexpr std::size_t kMaxTexts = 4;
constexpr std::size_t kMaxTextBytes = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool SameCaseLetters(char a, char b) {
  return (IsUpper(a) && IsUpper(b)) || (IsLower(a) && IsLower(b));
}
bool HoldsLetter(char first, char last) {
  const auto f = static_cast<unsigned char>(first);
  const auto l = static_cast<unsigned char>(last);
  return (f <= 'Z' && l >= 'A') || (f <= 'z' && l >= 'a');
}

// Bytes that stand for themselves in a pattern and in a bracket expression.
bool IsPlainByte(char c) {
  return IsDigit(c) || IsUpper(c) || IsLower(c) || c == ' ' || c == ',' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string_view ClassName(char c) {
  switch (c) {
    case 'a': return "alpha";
    case 'd': return "digit";
    case 'u': return "upper";
    case 'l': return "lower";
    case 's': return "space";
    case 'p': return "punct";
    default: return "alnum";
  }
}

class PatternMaker {
 public:
  PatternMaker(std::string_view tokens, bool ignore_case)
      : tokens_(tokens.substr(0, kMaxPatternTokens)), ignore_case_(ignore_case) {}

  std::string Make() {
    while (position_ < tokens_.size()) Token(tokens_[position_++]);
    while (depth_ > 0) Close();
    return pattern_;
  }

 private:
  bool More() const { return position_ < tokens_.size(); }
  char Next() const { return tokens_[position_]; }

  void Item(std::string text) {
    pattern_ += text;
    repeatable_ = true;
  }

  void Close() {
    pattern_ += ')';
    --depth_;
    repeatable_ = true;
  }

  void Token(char c) {
    if (IsPlainByte(c)) return Item(std::string(1, c));
    switch (c) {
      case '.':
      case '-':
        return Item(std::string(1, c));
      case '\\':
        if (More() && std::string_view(".[]()*+?{}|^$\\").find(Next()) != std::string_view::npos) {
          Item(std::string{'\\', tokens_[position_++]});
        }
        return;
      case '(':
        if (depth_ >= kMaxGroupDepth) return;
        pattern_ += '(';
        ++depth_;
        repeatable_ = false;
        return;
      case ')':
        if (depth_ > 0) Close();
        return;
      case '|':
        pattern_ += '|';
        repeatable_ = false;
        return;
      case '^':
      case '$':
        pattern_ += c;
        repeatable_ = false;
        return;
      case '*':
      case '+':
      case '?':
        if (repeatable_) pattern_ += c;
        repeatable_ = false;
        return;
      case '{':
        return Interval();
      case '[':
        return Bracket();
      default:
        return;
    }
  }

  // "{m}", "{m,}" or "{m,n}" of single digits, n at least m.
  void Interval() {
    int min = 0;
    if (More() && IsDigit(Next())) min = tokens_[position_++] - '0';
    std::string text = "{" + std::to_string(min);
    if (More() && Next() == ',') {
      ++position_;
      text += ',';
      if (More() && IsDigit(Next())) {
        const int max = tokens_[position_++] - '0';
        text += std::to_string(max < min ? min : max);
      }
    }
    if (More() && Next() == '}') ++position_;
    if (!repeatable_) return;
    pattern_ += text + "}";
    repeatable_ = false;
  }

  // Items up to "]" (or a few bytes): plain bytes, "." and "*", ranges "x-y"
  // (ends swapped when reversed), ":x" for a class, a "^" first for negation;
  // "-" and "^" go where they are literal. Ignoring case, a range holding
  // letters whose ends are not letters of one case is cut to its first
  // byte: the C library folds such a range otherwise than letter by letter.
  void Bracket() {
    bool negated = false;
    if (More() && Next() == '^') {
      negated = true;
      ++position_;
    }
    std::string items;
    bool dash = false;
    bool caret = false;
    for (int taken = 0; More() && Next() != ']' && taken < 12; ++taken) {
      const char c = tokens_[position_++];
      if (c == ':' && More()) {
        items += "[:" + std::string(ClassName(tokens_[position_++])) + ":]";
      } else if (c == '-') {
        dash = true;
      } else if (c == '^') {
        caret = true;
      } else if (IsPlainByte(c) || c == '.' || c == '*') {
        if (position_ + 1 < tokens_.size() && Next() == '-' &&
            IsPlainByte(tokens_[position_ + 1])) {
          char first = c;
          char last = tokens_[position_ + 1];
          position_ += 2;
          if (static_cast<unsigned char>(last) < static_cast<unsigned char>(first)) {
            std::swap(first, last);
          }
          if (ignore_case_ && !SameCaseLetters(first, last) && HoldsLetter(first, last)) {
            items += first;
          } else {
            items += std::string{first, '-', last};
          }
        } else {
          items += c;
        }
      }
    }
    if (More()) ++position_;  // "]"
    if (caret) items += '^';
    if (dash) items += '-';
    if (items.empty() || items == "^") items = "a" + items;
    Item("[" + std::string(negated ? "^" : "") + items + "]");
  }

  std::string_view tokens_;
  bool ignore_case_;
  std::size_t position_ = 0;
  int depth_ = 0;
  bool repeatable_ = false;
  std::string pattern_;
};

std::vector<std::string> Texts(std::string_view rest) {
  std::vector<std::string> texts;
  while (texts.size() < kMaxTexts) {
    const std::size_t end = rest.find('\n');
    std::string text(rest.substr(0, std::min(end, kMaxTextBytes)));
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    texts.push_back(std::move(text));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return texts;
}

// The C library's answer on the text up to its first NUL.
class CLibraryRegex {
 public:
  CLibraryRegex(const std::string& pattern, bool ignore_case) {
    quorvane::CLocaleScope c_locale;
    compiled_ = regcomp(&regex_, pattern.c_str(),
                        REG_EXTENDED | REG_NOSUB | (ignore_case ? REG_ICASE : 0)) == 0;
  }
  ~CLibraryRegex() {
    quorvane::CLocaleScope c_locale;
    if (compiled_) regfree(&regex_);
  }
  CLibraryRegex(const CLibraryRegex&) = delete;
  CLibraryRegex& operator=(const CLibraryRegex&) = delete;

  bool compiled() const { return compiled_; }
  bool Matches(const std::string& text) const {
    quorvane::CLocaleScope c_locale;
    return regexec(&regex_, text.c_str(), 0, nullptr, 0) == 0;
  }

 private:
  regex_t regex_{};
  bool compiled_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  if (size == 0) return 0;
  const bool ignore_case = (data[0] & 1) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t pattern_end = std::min(input.find('\n'), input.size());
  const std::string pattern = PatternMaker(input.substr(0, pattern_end), ignore_case).Make();
  const std::vector<std::string> texts =
      Texts(pattern_end < input.size() ? input.substr(pattern_end + 1) : std::string_view());

  const CLibraryRegex c_library(pattern, ignore_case);
  if (!c_library.compiled()) std::abort();  // the grammar makes only valid patterns
  const RegexpCondition condition(pattern, ignore_case);
  JitRegex jit;
  jit.Compile(pattern, ignore_case);
  for (const std::string& text : texts) {
    const bool expected = c_library.Matches(text);
    if (condition.Matches(text) != expected) std::abort();
    const JitRegex::Answer answer = jit.Matches(text);
    if (answer != JitRegex::Answer::kUnknown && (answer == JitRegex::Answer::kYes) != expected) {
      std::abort();
    }
  }
  return 0;
}
