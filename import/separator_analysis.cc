/*
 * Finds the marker texts written around file references in text lines. For each reference,
 * CountReference cuts up to `window` bytes on each side of the span, CollectLeftMarkers and
 * CollectRightMarkers turn them into short ranked candidate lists, and every pair of the first
 * four left and first four right candidates is added once to a PairTally. Choose then scores the
 * counted pairs and returns the best one. The two public entry points differ only in where each
 * reference's line comes from. Choose also polls `stop`, so a stop that still holds there gives
 * empty markers with a count of 0.
 */
#include "import/separator_analysis.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quorvane {
namespace {

constexpr std::size_t kMaxCandidates = 8;
// Only the first four candidates of each side are paired, so one reference adds at most 16 pairs,
// and a side with more than four candidates leaves its closing "" unpaired.
constexpr std::size_t kPairedCandidates = 4;

bool IsTrimSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string_view TrimTrailing(std::string_view view) {
  while (!view.empty() && IsTrimSpace(view.back())) view.remove_suffix(1);
  return view;
}

std::string_view TrimLeading(std::string_view view) {
  while (!view.empty() && IsTrimSpace(view.front())) view.remove_prefix(1);
  return view;
}

bool IsKeyByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsOpener(char c) { return IsQuote(c) || c == '(' || c == '<' || c == '[' || c == '{'; }
bool IsCloser(char c) { return IsQuote(c) || c == ')' || c == '>' || c == ']' || c == '}'; }

// Appends "" (no marker), so a reference can pair a marker on one side with nothing on the other.
void CloseList(std::vector<std::string>& list) {
  list.emplace_back();
  if (list.size() > kMaxCandidates) list.resize(kMaxCandidates);
}

// The cast makes bytes of multi-byte UTF-8 text reach IsMarkChar as values above 0x7E, which it
// refuses.
bool Mark(char c) { return IsMarkChar(static_cast<unsigned char>(c)); }

// The pair tally in the order pairs were first counted, so that equal scores
// are decided the same way on every run: the first counted wins.
class PairTally {
 public:
  void Add(const std::string& left, const std::string& right) {
    // try_emplace keeps a pair's first index, so a repeated pair only raises its count and pairs_
    // stays in first-counted order.
    auto [it, fresh] = index_.try_emplace({left, right}, pairs_.size());
    if (fresh) pairs_.push_back({left, right, 0});
    ++pairs_[it->second].count;
  }
  SeparatorResult Choose(const std::function<bool()>& stop) const {
    SeparatorResult best;
    std::int64_t best_score = 0;
    for (const Pair& pair : pairs_) {
      if (stop && stop()) break;
      const std::size_t length = std::min<std::size_t>(pair.left.size() + pair.right.size(), 200);
      // A step of one count (1,000,000) outweighs everything else. The both-present bonus of 10000
      // outweighs the largest length term (10×200), and the bracket bonus of 2 is below one length
      // step of 10. For example, "[img:" with "]" counted twice scores 10×(6+200000)+10000 =
      // 2010060, while "img:" with "]" scores 2010050.
      std::int64_t score = 10 * (static_cast<std::int64_t>(length) + 100000 * pair.count);
      if (!pair.left.empty() && !pair.right.empty()) score += 10000;
      if (IsBracketPair(pair.left, pair.right)) score += 2;
      // Strict ">" keeps the earlier pair on a tie. Every counted pair scores at least 1,000,000,
      // so `best` stays empty only when nothing was counted or `stop` held.
      if (score > best_score) {
        best_score = score;
        best.left = pair.left;
        best.right = pair.right;
        best.count = pair.count;
      }
    }
    return best;
  }

 private:
  struct Pair {
    std::string left;
    std::string right;
    std::int64_t count;
  };
  // True when the left marker ends with an opening bracket and the right one begins with its
  // closer, as with "<<" and ">>". Quotes never count as a bracket pair.
  static bool IsBracketPair(const std::string& l, const std::string& r) {
    if (l.empty() || r.empty()) return false;
    static constexpr std::pair<char, char> kBrackets[] = {
        {'[', ']'}, {'<', '>'}, {'(', ')'}, {'{', '}'}};
    for (const auto& [open, close] : kBrackets) {
      if (l.back() == open && r.front() == close) return true;
    }
    return false;
  }
  std::vector<Pair> pairs_;
  std::map<std::pair<std::string, std::string>, std::size_t> index_;
};

// Counts the marker pairs around one reference in a line; false when
// stopped. `stop_per_pair` also asks before each pair (the import does).
bool CountReference(std::string_view line, std::size_t start, std::size_t end, std::size_t window,
                    PairTally& tally, const std::function<bool()>& stop, bool stop_per_pair) {
  // A reversed or overrunning span is skipped, but true still lets the caller go on to the next
  // reference.
  if (end < start || end > line.size()) return true;
  // For example, start 3 with window 48 gives left_from 0, so the left side is the three bytes
  // before the reference.
  const std::size_t left_from = start > window ? start - window : 0;
  const std::vector<std::string> left =
      CollectLeftMarkers(line.substr(left_from, start - left_from));
  const std::vector<std::string> right =
      CollectRightMarkers(line.substr(end, std::min(window, line.size() - end)));
  for (std::size_t l = 0; l < std::min(kPairedCandidates, left.size()); ++l) {
    // `stop` is asked once per left candidate, and once per pair only when stop_per_pair is set.
    if (stop && stop()) return false;
    for (std::size_t r = 0; r < std::min(kPairedCandidates, right.size()); ++r) {
      if (stop_per_pair && stop && stop()) return false;
      tally.Add(left[l], right[r]);
    }
  }
  return true;
}

}  // namespace

bool IsMarkChar(unsigned char c) {
  // The range 0x21..0x7E leaves out space, DEL and every byte of multi-byte UTF-8 text.
  if (c < 0x21 || c > 0x7E) return false;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return false;
  return c != '_';
}

void PushUniqueNonEmpty(std::vector<std::string>& list, std::string text) {
  if (text.empty() || std::find(list.begin(), list.end(), text) != list.end()) return;
  list.push_back(std::move(text));
}

void AddKeyMarkers(std::string_view view, std::vector<std::string>& list) {
  view = TrimTrailing(view);
  if (view.size() < 2) return;
  const char last = view.back();
  if (last != '#' && last != '/' && last != ':' && last != '=') return;
  std::size_t key_start = view.size() - 1;
  while (key_start > 0 && IsKeyByte(view[key_start - 1])) --key_start;
  // A terminator with no key bytes before it, as in "a =", adds nothing.
  if (key_start == view.size() - 1) return;
  // For "{key=", key_start is 1 and '{' opens, so "{key=" is added first and "key=" second.
  if (key_start > 0 && IsOpener(view[key_start - 1]))
    PushUniqueNonEmpty(list, std::string(view.substr(key_start - 1)));
  PushUniqueNonEmpty(list, std::string(view.substr(key_start)));
}

void AddLeadingMarkers(std::string_view view, std::vector<std::string>& list) {
  view = TrimLeading(view);
  if (view.empty()) return;
  const char first = view.front();
  // A run of the same mark adds the run and then the single character, so "**)" gives "**" and
  // then "*".
  if (Mark(first)) {
    std::size_t run = 1;
    while (run < view.size() && view[run] == first) ++run;
    PushUniqueNonEmpty(list, std::string(view.substr(0, run)));
    PushUniqueNonEmpty(list, std::string(1, first));
  }
  if (view.size() >= 2) {
    const char second = view[1];
    // A closer next to a quote, as in "\">" or ")'", becomes a two-byte marker.
    if ((IsCloser(first) && IsQuote(second)) || (IsQuote(first) && IsCloser(second)))
      PushUniqueNonEmpty(list, std::string(view.substr(0, 2)));
  }
}

std::vector<std::string> CollectLeftMarkers(std::string_view before) {
  std::vector<std::string> list;
  const std::string_view view = TrimTrailing(before);
  // An empty side returns the lone "" without going through CloseList.
  if (view.empty()) return {""};
  const char last = view.back();
  // The push order sets the rank: the whole run of the last mark, then key forms, then the single
  // mark, then the last two marks. For example, "=== " gives "===", "=", "==".
  if (Mark(last)) {
    std::size_t run = 1;
    while (run < view.size() && view[view.size() - 1 - run] == last) ++run;
    PushUniqueNonEmpty(list, std::string(view.substr(view.size() - run)));
  }
  AddKeyMarkers(view, list);
  if (Mark(last)) PushUniqueNonEmpty(list, std::string(1, last));
  if (view.size() >= 2 && Mark(view[view.size() - 2]) && Mark(last))
    PushUniqueNonEmpty(list, std::string(view.substr(view.size() - 2)));
  CloseList(list);
  return list;
}

std::vector<std::string> CollectRightMarkers(std::string_view after) {
  std::vector<std::string> list;
  const std::string_view view = TrimLeading(after);
  if (view.empty()) return {""};
  AddLeadingMarkers(view, list);
  CloseList(list);
  return list;
}

SeparatorResult AnalyzeSeparators(const std::vector<FileData>& files,
                                  const std::vector<ReferenceSpan>& spans,
                                  const std::function<bool()>& stop, std::size_t window) {
  PairTally tally;
  for (const ReferenceSpan& span : spans) {
    if (stop && stop()) break;
    // Spans naming a missing file or line are skipped but still counted in matchCount.
    if (span.fileIndex >= files.size() || span.lineIndex >= files[span.fileIndex].lines.size())
      continue;
    if (!CountReference(files[span.fileIndex].lines[span.lineIndex], span.start, span.end, window,
                        tally, stop, false))
      break;
  }
  SeparatorResult result = tally.Choose(stop);
  result.matchCount = spans.size();
  result.window = window;
  return result;
}

SeparatorResult AnalyzeSeparatorsImport(const std::vector<ImportReferenceRecord>& records,
                                        const std::function<bool()>& stop, std::size_t window) {
  PairTally tally;
  for (const ImportReferenceRecord& record : records) {
    if (stop && stop()) break;
    // The import's records also ask `stop` before every pair.
    if (!CountReference(record.line, record.start, record.end, window, tally, stop, true)) break;
  }
  SeparatorResult result = tally.Choose(stop);
  result.matchCount = records.size();
  result.window = window;
  return result;
}

}  // namespace quorvane
