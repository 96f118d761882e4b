#include "common/regex_prefilter.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace quorvane {
namespace {

// Bounds that keep the reading cheap on any pattern.
constexpr std::size_t kMaxExactStrings = 16;
constexpr std::size_t kMaxClauseStrings = 16;
constexpr std::size_t kMaxClauses = 3;
// A literal run is cut into pieces of this length: joining byte by byte
// without an end would copy quadratically on a long pattern.
constexpr std::size_t kMaxLiteralBytes = 64;
// A bracket expression of at most this many bytes counts as their
// alternatives ("[-/.]" as "-", "/" or ".").
constexpr std::size_t kMaxSetAlternatives = 4;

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

// What every match of a node must contain, read off the syntax tree.
class LiteralReader {
 public:
  explicit LiteralReader(bool ignore_case) : ignore_case_(ignore_case) {}

  Info Of(const RegexNode& node) const {
    using Kind = RegexNode::Kind;
    switch (node.kind) {
      case Kind::kEmpty:
      case Kind::kAnchor:
        return Info::Exactly(std::string());
      case Kind::kSet:
        return OfSet(node.set);
      case Kind::kAny:
      case Kind::kOpaque:
        return Info::Unknown();
      case Kind::kLiteral:
      case Kind::kSequence:
        return OfSequence(node);
      case Kind::kGroup:
        return Of(node.children[0]);
      case Kind::kAlternation: {
        std::vector<Info> branches;
        for (const RegexNode& child : node.children) branches.push_back(Of(child));
        return Alternate(branches);
      }
      case Kind::kRepeat:
        return Repeat(Of(node.children[0]), node.min, node.max);
    }
    return Info::Unknown();
  }

 private:
  Info Literal(char c) const {
    return Info::Exactly(std::string(1, ignore_case_ ? FoldByte(c) : c));
  }

  Info OfSet(const ByteSet& set) const {
    if (set.count() > kMaxSetAlternatives) return Info::Unknown();
    Info info;
    info.exact_known = true;
    for (int b = 0; b < 256; ++b) {
      if (!set[static_cast<std::size_t>(b)]) continue;
      const Info one = Literal(static_cast<char>(b));
      if (!one.exact_known) return Info::Unknown();
      info.exact.insert(one.exact.begin(), one.exact.end());
    }
    return info;
  }

  // Consecutive exactly known items are joined first, so that a literal run
  // stays one string however the items around it read.
  class Joiner {
   public:
    void Add(Info item) {
      if (run_.exact_known && item.exact_known &&
          run_.exact.size() * item.exact.size() <= kMaxExactStrings &&
          LongestLength(run_.exact) < kMaxLiteralBytes) {
        run_ = Concatenate(run_, item);
        return;
      }
      for (Clause& clause : Requirements(run_)) required_.push_back(std::move(clause));
      flushed_ = true;
      run_ = std::move(item);
    }

    Info Finish() {
      if (!flushed_) return std::move(run_);
      for (Clause& clause : Requirements(run_)) required_.push_back(std::move(clause));
      return FromRequirements(std::move(required_));
    }

   private:
    std::vector<Clause> required_;
    bool flushed_ = false;
    Info run_ = Info::Exactly(std::string());
  };

  void AddLiteralRun(const std::string& bytes, Joiner* joiner) const {
    for (const char c : bytes) joiner->Add(Literal(c));
  }

  Info OfSequence(const RegexNode& node) const {
    Joiner joiner;
    if (node.kind == RegexNode::Kind::kLiteral) {
      AddLiteralRun(node.text, &joiner);
    } else {
      for (const RegexNode& child : node.children) {
        if (child.kind == RegexNode::Kind::kLiteral) {
          AddLiteralRun(child.text, &joiner);
        } else {
          joiner.Add(Of(child));
        }
      }
    }
    return joiner.Finish();
  }

  bool ignore_case_;
};

bool Contains(std::string_view text, const std::string& needle) {
  // A single byte, as most of the import's separators are, costs memmem
  // its set-up for nothing.
  if (needle.size() == 1) return memchr(text.data(), needle[0], text.size()) != nullptr;
  return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
}

// Whether the text holds the lower-case needle, ASCII letters of the text
// folded. The text is not copied: its candidate starts are found by the C
// library (both cases of the needle's first byte), and only the rest of the
// needle is compared at each.
bool ContainsFolded(std::string_view text, const std::string& needle) {
  if (needle.empty()) return true;
  const char first = needle[0];
  const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  const std::string_view rest = std::string_view(needle).substr(1);
  for (const char start : {first, upper}) {
    const char* end = text.data() + text.size();
    for (const char* at = text.data();
         (at = static_cast<const char*>(memchr(at, start, static_cast<std::size_t>(end - at)))) !=
         nullptr;
         ++at) {
      if (static_cast<std::size_t>(end - at - 1) < rest.size()) break;
      if (std::equal(rest.begin(), rest.end(), at + 1,
                     [](char r, char c) { return r == FoldByte(c); })) {
        return true;
      }
    }
    if (upper == first) break;
  }
  return false;
}

// Whether each clause has one of its strings in the text.
template <typename Search>
bool EveryClauseFound(const std::vector<std::vector<std::string>>& clauses, std::string_view text,
                      Search contains) {
  return std::all_of(clauses.begin(), clauses.end(), [&](const std::vector<std::string>& clause) {
    return std::any_of(clause.begin(), clause.end(),
                       [&](const std::string& needle) { return contains(text, needle); });
  });
}

}  // namespace

RegexPrefilter::RegexPrefilter(std::string_view pattern, bool ignore_case)
    : RegexPrefilter(ReadRegexSyntax(pattern, ignore_case)) {}

RegexPrefilter::RegexPrefilter(const RegexSyntax& syntax) : ignore_case_(syntax.ignore_case) {
  if (!syntax.read) return;
  std::vector<Clause> required = Requirements(LiteralReader(syntax.ignore_case).Of(syntax.root));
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
  return ignore_case_ ? EveryClauseFound(clauses_, text, ContainsFolded) : MayMatchLowerCase(text);
}

bool RegexPrefilter::MayMatchLowerCase(std::string_view text) const {
  return EveryClauseFound(clauses_, text, Contains);
}

}  // namespace quorvane
