#include "common/regex_prefilter.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "common/posix_interval.h"

namespace quorvane {
namespace {

// Bounds that keep the reading cheap on any pattern.
constexpr std::size_t kMaxExactStrings = 16;
constexpr std::size_t kMaxClauseStrings = 16;
constexpr std::size_t kMaxClauses = 3;
// A literal run is cut into pieces of this length: joining byte by byte
// without an end would copy quadratically on a long pattern.
constexpr std::size_t kMaxLiteralBytes = 64;

using Clause = std::set<std::string>;

// What is known of the strings a part of the pattern matches: either every
// one of them (exact), or clauses each of which they all satisfy.
struct Info {
  bool exact_known = false;
  std::set<std::string> exact;
  std::vector<Clause> required;

  static Info Unknown() { return {}; }
  static Info Exactly(std::string text) {
    Info info;
    info.exact_known = true;
    info.exact.insert(std::move(text));
    return info;
  }
};

// How much a clause narrows: its shortest string's length, then fewer
// strings first.
std::pair<std::size_t, int> Score(const Clause& clause) {
  std::size_t shortest = static_cast<std::size_t>(-1);
  for (const std::string& s : clause) shortest = std::min(shortest, s.size());
  return {shortest, -static_cast<int>(clause.size())};
}

std::size_t LongestLength(const std::set<std::string>& strings) {
  std::size_t longest = 0;
  for (const std::string& s : strings) longest = std::max(longest, s.size());
  return longest;
}

// The clauses a part's matches satisfy; none that an empty match satisfies.
std::vector<Clause> Requirements(const Info& info) {
  if (!info.exact_known) return info.required;
  if (info.exact.empty() || info.exact.contains(std::string())) return {};
  return {info.exact};
}

Info FromRequirements(std::vector<Clause> required) {
  Info info;
  info.required = std::move(required);
  return info;
}

Info Concatenate(const Info& a, const Info& b) {
  if (a.exact_known && b.exact_known && a.exact.size() * b.exact.size() <= kMaxExactStrings) {
    Info info;
    info.exact_known = true;
    for (const std::string& x : a.exact) {
      for (const std::string& y : b.exact) info.exact.insert(x + y);
    }
    return info;
  }
  std::vector<Clause> required = Requirements(a);
  for (Clause& clause : Requirements(b)) required.push_back(std::move(clause));
  return FromRequirements(std::move(required));
}

const Clause* BestClause(const std::vector<Clause>& clauses) {
  const Clause* best = nullptr;
  for (const Clause& clause : clauses) {
    if (best == nullptr || Score(clause) > Score(*best)) best = &clause;
  }
  return best;
}

Info Alternate(const std::vector<Info>& branches) {
  bool all_exact = true;
  std::set<std::string> all;
  for (const Info& branch : branches) {
    all_exact = all_exact && branch.exact_known;
    if (branch.exact_known) all.insert(branch.exact.begin(), branch.exact.end());
  }
  if (all_exact && all.size() <= kMaxExactStrings) {
    Info info;
    info.exact_known = true;
    info.exact = std::move(all);
    return info;
  }
  // Every match is some branch's match, so it holds one of the strings of
  // the union of one clause per branch.
  Clause merged;
  for (const Info& branch : branches) {
    const std::vector<Clause> required = Requirements(branch);
    const Clause* best = BestClause(required);
    if (best == nullptr) return Info::Unknown();
    merged.insert(best->begin(), best->end());
  }
  if (merged.size() > kMaxClauseStrings) return Info::Unknown();
  return FromRequirements({std::move(merged)});
}

Info Repeat(const Info& item, int min, int max) {
  if (max == 0) return Info::Exactly(std::string());
  if (min == 0) {
    if (max == 1 && item.exact_known) {
      Info info = item;
      info.exact.insert(std::string());
      return info;
    }
    return Info::Unknown();
  }
  if (min == 1 && max == 1) return item;
  return FromRequirements(Requirements(item));
}

char FoldByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A recursive-descent reading of POSIX extended syntax with TRE's escapes.
class PatternReader {
 public:
  PatternReader(std::string_view pattern, bool ignore_case)
      : pattern_(pattern), ignore_case_(ignore_case) {}

  // Nothing known when the reading gave up anywhere.
  Info Read() {
    Info info = Alternation(0);
    if (failed_ || position_ != pattern_.size()) {
      plain_ = false;
      return Info::Unknown();
    }
    return info;
  }

  // Whether the pattern was read to its end using only syntax every POSIX
  // extended engine reads alike.
  bool plain() const { return plain_ && !failed_; }

 private:
  bool AtEnd() const { return position_ >= pattern_.size(); }
  char Peek() const { return pattern_[position_]; }

  Info GiveUp() {
    failed_ = true;
    position_ = pattern_.size();
    return Info::Unknown();
  }

  Info Alternation(int depth) {
    if (depth > kMaxPatternDepth) return GiveUp();
    std::vector<Info> branches;
    branches.push_back(Sequence(depth));
    while (!failed_ && !AtEnd() && Peek() == '|') {
      ++position_;
      branches.push_back(Sequence(depth));
    }
    if (failed_) return Info::Unknown();
    return branches.size() == 1 ? std::move(branches[0]) : Alternate(branches);
  }

  // Consecutive exactly known items are joined first, so that a literal run
  // stays one string however the items around it read.
  Info Sequence(int depth) {
    std::vector<Clause> required;
    bool flushed = false;
    Info run = Info::Exactly(std::string());
    while (!failed_ && !AtEnd() && Peek() != '|' && Peek() != ')') {
      Info item = Quantified(depth);
      if (failed_) return Info::Unknown();
      if (run.exact_known && item.exact_known &&
          run.exact.size() * item.exact.size() <= kMaxExactStrings &&
          LongestLength(run.exact) < kMaxLiteralBytes) {
        run = Concatenate(run, item);
        continue;
      }
      for (Clause& clause : Requirements(run)) required.push_back(std::move(clause));
      flushed = true;
      run = std::move(item);
    }
    if (!flushed) return run;
    for (Clause& clause : Requirements(run)) required.push_back(std::move(clause));
    return FromRequirements(std::move(required));
  }

  Info Quantified(int depth) {
    const char first = Peek();
    Info item = Atom(depth);
    bool quantified = false;
    while (!failed_ && !AtEnd()) {
      int min = 0;
      int max = -1;  // no bound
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
      // Engines differ on a quantifier after another ("*?" is lazy in
      // TRE) and on a repeated anchor.
      if (quantified || first == '^' || first == '$') plain_ = false;
      quantified = true;
      item = Repeat(item, min, max);
    }
    return item;
  }

  Info Atom(int depth) {
    const char c = Peek();
    switch (c) {
      case '(': {
        ++position_;
        if (!AtEnd() && Peek() == '?') return GiveUp();
        Info inner = Alternation(depth + 1);
        if (failed_ || AtEnd() || Peek() != ')') return GiveUp();
        ++position_;
        return inner;
      }
      case '[':
        return Bracket();
      case '.':
        ++position_;
        return Info::Unknown();
      case '^':
      case '$':
        // Engines differ on anchors inside a pattern; only the pattern's
        // own ends are plain.
        if (position_ != (c == '^' ? 0 : pattern_.size() - 1)) plain_ = false;
        ++position_;
        return Info::Exactly(std::string());
      case '\\':
        return Escape();
      default:
        break;
    }
    // Quantifiers with nothing to repeat, and brackets or braces out of
    // place, are left to the engine.
    if (strchr("*+?{}])", c) != nullptr) return GiveUp();
    ++position_;
    return Literal(c);
  }

  Info Literal(char c) {
    if (!ignore_case_) return Info::Exactly(std::string(1, c));
    if (static_cast<unsigned char>(c) >= 0x80) return Info::Unknown();
    return Info::Exactly(std::string(1, FoldByte(c)));
  }

  Info Escape() {
    ++position_;  // '\\'
    if (AtEnd()) return GiveUp();
    const char c = Peek();
    ++position_;
    if (strchr(".[]\\()*+?{}|^$", c) != nullptr) return Literal(c);
    // Classes, word boundaries and back references: something unknown.
    if (strchr("wWsSdDbB<>123456789", c) != nullptr) {
      plain_ = false;
      return Info::Unknown();
    }
    // TRE takes other escaped punctuation as the character itself; the C
    // library reads "\`" and "\'" as anchors.
    if (strchr("!\"#%&',-/:;=@_`~", c) != nullptr) {
      if (c == '`' || c == '\'') plain_ = false;
      return Literal(c);
    }
    return GiveUp();
  }

  // Skips a bracket expression: one byte of a set, unknown here.
  Info Bracket() {
    ++position_;  // '['
    if (!AtEnd() && Peek() == '^') ++position_;
    if (!AtEnd() && Peek() == ']') ++position_;
    while (!AtEnd() && Peek() != ']') {
      if (Peek() == '\\') return GiveUp();
      if (Peek() == '[' && position_ + 1 < pattern_.size() &&
          strchr(":.=", pattern_[position_ + 1]) != nullptr) {
        if (pattern_[position_ + 1] != ':') plain_ = false;  // collating elements
        const std::string close = std::string(1, pattern_[position_ + 1]) + "]";
        const std::size_t end = pattern_.find(close, position_ + 2);
        if (end == std::string_view::npos) return GiveUp();
        if (pattern_.substr(position_, end - position_).find('\\') != std::string_view::npos) {
          return GiveUp();
        }
        position_ = end + 2;
        continue;
      }
      ++position_;
    }
    if (AtEnd()) return GiveUp();
    ++position_;  // ']'
    return Info::Unknown();
  }

  std::string_view pattern_;
  bool ignore_case_;
  std::size_t position_ = 0;
  bool failed_ = false;
  bool plain_ = true;
};

bool Contains(std::string_view text, const std::string& needle) {
  return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace

RegexPrefilter::RegexPrefilter(std::string_view pattern, bool ignore_case)
    : ignore_case_(ignore_case) {
  pattern = pattern.substr(0, pattern.find('\0'));
  PatternReader reader(pattern, ignore_case);
  std::vector<Clause> required = Requirements(reader.Read());
  plain_syntax_ = reader.plain();
  std::sort(required.begin(), required.end(),
            [](const Clause& a, const Clause& b) { return Score(a) > Score(b); });
  for (const Clause& clause : required) {
    if (clauses_.size() == kMaxClauses) break;
    std::vector<std::string> strings(clause.begin(), clause.end());
    if (std::find(clauses_.begin(), clauses_.end(), strings) == clauses_.end()) {
      clauses_.push_back(std::move(strings));
    }
  }
}

bool RegexPrefilter::MayMatch(std::string_view text) const {
  if (clauses_.empty()) return true;
  if (ignore_case_) return MayMatchFolded(text);
  for (const std::vector<std::string>& clause : clauses_) {
    if (std::none_of(clause.begin(), clause.end(),
                     [&](const std::string& needle) { return Contains(text, needle); })) {
      return false;
    }
  }
  return true;
}

// Folds the text a window at a time into a buffer on the stack (no copy of
// a whole long text); windows overlap by the longest needle's length less
// one, so that no occurrence is cut.
bool RegexPrefilter::MayMatchFolded(std::string_view text) const {
  constexpr std::size_t kWindow = 8192;
  std::size_t longest = 0;
  for (const std::vector<std::string>& clause : clauses_) {
    for (const std::string& needle : clause) longest = std::max(longest, needle.size());
  }
  // Pieces of the pattern's literals are far shorter; passing is safe.
  if (longest == 0 || longest > kWindow / 2) return true;
  char window[kWindow];
  static_assert(kMaxClauses <= 32);
  std::uint32_t found = 0;  // one bit a clause
  std::size_t unfound = clauses_.size();
  for (std::size_t start = 0;; start += kWindow - (longest - 1)) {
    const std::size_t length = std::min(kWindow, text.size() - start);
    for (std::size_t i = 0; i < length; ++i) window[i] = FoldByte(text[start + i]);
    const std::string_view folded(window, length);
    for (std::size_t k = 0; k < clauses_.size(); ++k) {
      if ((found >> k) & 1) continue;
      if (std::any_of(clauses_[k].begin(), clauses_[k].end(),
                      [&](const std::string& needle) { return Contains(folded, needle); })) {
        found |= std::uint32_t{1} << k;
        if (--unfound == 0) return true;
      }
    }
    if (start + length >= text.size()) return false;
  }
}

}  // namespace quorvane
