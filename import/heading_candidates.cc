/*
 * Finds date and time heading candidates in a diary text. Line breaks are normalized to LF and the
 * text is split into lines. Each line holding a digit is searched with every non-repeated
 * expression of the appearance list, starting at every byte offset, and each distinct span is
 * recorded. The earliest, longest span on a line claims its bytes, and the spans it overlaps are
 * dropped. The rest are reordered shorter first, filtered by the date and time plausibility tests,
 * and scored last from flags of their own line, the two lines above, the line below, the text
 * outside the match and a per-expression weight.
 */
#include "import/heading_candidates.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "common/case_fold.h"
#include "common/regex_matcher.h"
#include "common/string_util.h"
#include "import/date_text_tests.h"

namespace quorvane {
namespace {

// Only C-locale whitespace counts, so a multibyte space character is judged as text by every test
// here.
bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpaceByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceByte(text.back())) text.remove_suffix(1);
  return text;
}

// What is left of a line without its match may be punctuation around a date.
bool IsHeadingPunctuation(char c) {
  // A byte counts as punctuation only if it is one of these ASCII characters; letters in "(Tue)"
  // still make the rest of a line text.
  return std::string_view("#()*,-./:<=>[\\]_{|}").find(c) != std::string_view::npos;
}

// What the score needs to know of one line.
struct LineFlags {
  // The defaults describe an empty line, which is how lines before the first and after the last
  // are scored.
  std::size_t trimmedLength = 0;
  bool blank = true;
  bool rule = false;
  bool markdown = false;
  bool title = false;
};

LineFlags FlagsOf(std::string_view line) {
  return {TrimSpace(line).size(), IsBlankLine(line), IsRuleLine(line), IsMarkdownHeading(line),
          IsTitleLine(line)};
}

// The line outside a match: nothing, only heading punctuation, or text.
enum class RestOfLine { kEmpty, kPunctuation, kText };

// Counts over one line's prefixes, so that the rest of the line around any
// match is judged in constant time.
class RestOfLineScanner {
 public:
  // Each vector has one entry more than the line: entry i counts the qualifying bytes before i, so
  // a count over [a, b) is prefix[b] - prefix[a].
  explicit RestOfLineScanner(std::string_view line)
      : non_space_(line.size() + 1, 0), text_(line.size() + 1, 0) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      non_space_[i + 1] = non_space_[i] + (IsSpaceByte(line[i]) ? 0 : 1);
      // text_ counts bytes that are neither whitespace nor heading punctuation.
      text_[i + 1] = text_[i] + (IsSpaceByte(line[i]) || IsHeadingPunctuation(line[i]) ? 0 : 1);
    }
  }
  // For "2024/01/02 -" and the match 0..10, one non-space byte lies outside but no text byte, so
  // the answer is kPunctuation.
  RestOfLine Judge(std::size_t start, std::size_t end) const {
    const std::size_t size = non_space_.size() - 1;
    start = std::min(start, size);
    // Offsets are clamped to the line and end is kept at or after start, so the prefix lookups
    // stay in range for any span.
    end = std::min(std::max(end, start), size);
    auto outside = [&](const std::vector<std::uint32_t>& prefix) {
      return prefix[start] + (prefix[size] - prefix[end]);
    };
    if (outside(non_space_) == 0) return RestOfLine::kEmpty;
    return outside(text_) == 0 ? RestOfLine::kPunctuation : RestOfLine::kText;
  }

 private:
  std::vector<std::uint32_t> non_space_;
  std::vector<std::uint32_t> text_;
};

struct ScoreInput {
  // References to flags owned by the caller, so a ScoreInput only lives for one Score call.
  const LineFlags& prev2;
  const LineFlags& prev;
  const LineFlags& cur;
  const LineFlags& next;
  std::size_t curLength;
  RestOfLine rest;
};

std::int32_t Score(const ScoreInput& in, const HeadingMatch& c, std::int32_t weight) {
  // Trimmed length up to 16 bytes earns 20, up to 32 earns 12, up to 64 earns 5; a 39-byte
  // sentence line earns 5.
  std::int32_t score = in.cur.trimmedLength <= 16   ? 20
                       : in.cur.trimmedLength <= 32 ? 12
                       : in.cur.trimmedLength <= 64 ? 5
                                                    : 0;
  const bool at_start = c.start <= 2;
  // The distance to the line end is taken as a signed number, so an end beyond the line cannot
  // wrap around.
  const bool at_end = static_cast<std::int64_t>(in.curLength) - c.end <= 2;
  if (at_start) score += 12;
  if (at_end) score += 8;
  if (at_start && at_end) score += 5;
  if (in.prev.blank) score += 10;
  // A rule directly above, or above one blank line, earns 14; that blank line also earns its own
  // 10.
  if (in.prev.rule || (in.prev.blank && in.prev2.rule)) score += 14;
  if (in.next.blank) score += 8;
  if (in.prev.markdown || in.cur.markdown) score += 18;
  if (in.prev.title) score += 8;
  if (in.rest == RestOfLine::kEmpty) {
    score += 12;
  } else if (in.rest == RestOfLine::kPunctuation) {
    score += 10;
  }
  score += weight;
  // A match whose first four-digit run is below 1900 loses 50: "1850/12/31" alone on its line sums
  // to 79 and ends at 29.
  const std::int32_t year = FirstFourDigitNumber(c.matchText);
  if (year != -1 && year < 1900) score -= 50;
  // The sum can pass 100, for example a Markdown heading under a rule after a blank line, so it is
  // clamped to 0..100.
  return std::clamp(score, 0, 100);
}

// Fixed expressions searched in an expression's text, compiled once per thread.
struct KindExpressions {
  // Compiled in the constructor; PatternKindWeight keeps one instance per thread, so matchers are
  // never shared between threads.
  RegexMatcher weekday;
  RegexMatcher month;
  RegexMatcher short_month;
  KindExpressions() {
    const int flags = kRegexExtended | kRegexIgnoreCase;
    weekday.Compile("(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)", flags);
    month.Compile(
        "(January|February|March|April|May|June|July|August|September|October|November|"
        "December)",
        flags);
    // Word boundaries keep "Septet" out of this list, while the full month list has none and also
    // matches "Mayor"; "May" is absent here because the list above already catches it.
    short_month.Compile("\\b(Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec)\\b", flags);
  }
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Candidate order A: line, start, longer first, pattern.
bool BeforeForOverlap(const HeadingMatch& a, const HeadingMatch& b) {
  // Longest first at equal start, so the widest span at a position is seen first and claims it in
  // the overlap pass.
  if (a.lineIndex != b.lineIndex) return a.lineIndex < b.lineIndex;
  if (a.start != b.start) return a.start < b.start;
  if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
  return a.regexIndex < b.regexIndex;
}

// Candidate order B: line, start, shorter first, pattern.
bool BeforeInResult(const HeadingMatch& a, const HeadingMatch& b) {
  // The output order, the one the header promises; kept spans on a line always have distinct
  // starts, so the length and index steps only matter for other inputs.
  if (a.lineIndex != b.lineIndex) return a.lineIndex < b.lineIndex;
  if (a.start != b.start) return a.start < b.start;
  if (a.end - a.start != b.end - b.start) return a.end - a.start < b.end - b.start;
  return a.regexIndex < b.regexIndex;
}

struct SpanHash {
  std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& span) const {
    // The set still compares pairs for equality, so this hash only spreads the keys.
    return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(span.first) << 32) ^
                                      static_cast<std::uint32_t>(span.second));
  }
};

}  // namespace

std::string NormalizeLineBreaks(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      normalized += text[i];
    } else {
      normalized += '\n';
      // A CR directly followed by LF is consumed as one break: "\n\r\n" becomes "\n\n".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return normalized;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', begin)) {
    lines.emplace_back(text.substr(begin, lf - begin));
    begin = lf + 1;
  }
  // The text after the last LF always becomes a line, so a trailing LF yields an empty last line.
  lines.emplace_back(text.substr(begin));
  return lines;
}

NormalizedLines SplitNormalizedLines(std::string_view text) {
  NormalizedLines result;
  result.text = NormalizeLineBreaks(text);
  // Lines are copied out of the normalized text, so the result owns both.
  result.lines = SplitLines(result.text);
  return result;
}

bool IsBlankLine(std::string_view line) { return TrimSpace(line).empty(); }

bool IsRuleLine(std::string_view line) {
  const std::string_view trimmed = TrimSpace(line);
  // The length is checked after trimming, and inner spaces are allowed: " - - " trims to three
  // bytes and counts as a rule, "--" does not.
  if (trimmed.size() < 3) return false;
  return std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
    return c == '*' || c == '-' || c == '=' || c == '_' || IsSpaceByte(c);
  });
}

bool IsMarkdownHeading(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && i < 4 && line[i] == ' ') ++i;
  // Four leading spaces make an indented line, never a heading; tabs do not count as indentation
  // here.
  if (i == 4) return false;
  std::size_t hashes = 0;
  while (i < line.size() && line[i] == '#') ++hashes, ++i;
  if (hashes < 1 || hashes > 6) return false;
  // The hashes must be followed by a whitespace byte and then some non-whitespace, so "#heading"
  // and "## " are rejected.
  if (i >= line.size() || !IsSpaceByte(line[i])) return false;
  for (++i; i < line.size(); ++i) {
    if (!IsSpaceByte(line[i])) return true;
  }
  return false;
}

bool IsTitleLine(std::string_view line) {
  const std::string_view trimmed = TrimSpace(line);
  if (trimmed.empty()) return false;
  if (EndsWith(trimmed, ":") || EndsWith(trimmed, "：")) return true;
  // Only the first seven bytes are lowered, the length of "subject"; the Japanese words are
  // matched against the trimmed text itself, and each test is a prefix test, so "entitled" fails.
  const std::string lower = ToLower(trimmed.substr(0, 7));
  return StartsWith(lower, "title") || StartsWith(lower, "subject") ||
         StartsWith(trimmed, "件名") || StartsWith(trimmed, "タイトル");
}

std::int32_t PatternKindWeight(const std::string& pattern) {
  // The rules below are tried in order on the expression's source text, and the first that applies
  // decides.
  thread_local const KindExpressions kinds;
  // An expression with a two-digit minutes part is a time and scores 0 before any name test runs.
  if (Contains(pattern, ":\\d{2}")) return 0;
  if (kinds.weekday.Matches(pattern.c_str())) return 10;
  if (Contains(pattern, "[月火水木金土日]") && Contains(pattern, "[,、]") &&
      Contains(pattern, "\\d{4}"))
    return 9;
  if (kinds.month.Matches(pattern.c_str())) return 7;
  if (kinds.short_month.Matches(pattern.c_str())) return 6;
  if (Contains(pattern, "年\\d{1,2}月\\d{1,2}日") || Contains(pattern, "令和") ||
      Contains(pattern, "平成") || Contains(pattern, "昭和"))
    return 8;
  // These look for the literal source fragments of year-month and day-month numeric forms, not for
  // dates in text.
  if (Contains(pattern, "\\d{4}[-/\\.]\\d{1,2}\\b")) return 3;
  if (Contains(pattern, "\\d{1,2}[-/\\.]\\d{1,2}\\b")) return 1;
  // Anything else, including an empty pattern, takes the middle weight 4.
  return 4;
}

std::int32_t ScoreHeadingLine(const std::vector<std::string>& lines, const HeadingMatch& candidate,
                              std::int32_t weight) {
  // Out-of-range indexes give an empty view, scored as a blank line, the same as the outside flags
  // used by the collection.
  auto line_at = [&](std::int64_t index) -> std::string_view {
    if (index < 0 || index >= static_cast<std::int64_t>(lines.size())) return {};
    return lines[static_cast<std::size_t>(index)];
  };
  const std::int64_t index = candidate.lineIndex;
  const std::string_view cur = line_at(index);
  const LineFlags prev2 = FlagsOf(line_at(index - 2)), prev = FlagsOf(line_at(index - 1)),
                  cur_flags = FlagsOf(cur), next = FlagsOf(line_at(index + 1));
  // A scanner is built per call here, while the collection builds one per line and reuses it.
  const RestOfLine rest = RestOfLineScanner(cur).Judge(static_cast<std::size_t>(candidate.start),
                                                       static_cast<std::size_t>(candidate.end));
  return Score({prev2, prev, cur_flags, next, cur.size(), rest}, candidate, weight);
}

std::vector<HeadingMatch> CollectHeadingCandidates(std::string_view text, AppearRegexSet& regexes,
                                                   const std::function<bool()>& cancel) {
  const NormalizedLines normalized = SplitNormalizedLines(text);
  const std::vector<std::string>& lines = normalized.lines;
  // The list never changes, nor do its weights: worked out once. An entry
  // that repeats an earlier one finds only spans that one found first,
  // which are left out: it is not searched.
  static const std::vector<std::int32_t> weights = [] {
    // Indexed by the same p as regexes.sources(), so the set must hold this list in this order.
    std::vector<std::int32_t> all;
    for (const std::string& source : BuildDateAppearanceRegexes())
      all.push_back(PatternKindWeight(source));
    return all;
  }();
  static const std::vector<bool> repeats = [] {
    const std::vector<std::string> sources = BuildDateAppearanceRegexes();
    std::vector<bool> all;
    for (auto it = sources.begin(); it != sources.end(); ++it)
      all.push_back(std::find(sources.begin(), it, *it) != it);
    return all;
  }();

  std::vector<HeadingMatch> found;
  bool stopped = false;
  // Spans already found on this line by a lower expression index are skipped, so that index keeps
  // the span.
  std::unordered_set<std::pair<std::int32_t, std::int32_t>, SpanHash> seen;  // per line
  for (std::size_t li = 0; li < lines.size() && !stopped; ++li) {
    const std::string& line = lines[li];
    const auto length = static_cast<std::int32_t>(line.size());
    // Every expression of the list needs a digit.
    if (line.find_first_of("0123456789") == std::string::npos) continue;
    seen.clear();
    // The lowered copy only feeds the MayMatch prefilter; the search runs on the original line, so
    // offsets refer to it.
    const std::string lower_case = ToLower(line);
    for (int p = 0; p < static_cast<int>(regexes.sources().size()); ++p) {
      // Asked before each expression of each line; once it answers true the line loop ends too,
      // and matches found so far still go through overlap removal, filtering and scoring.
      if (cancel && cancel()) {
        stopped = true;
        break;
      }
      if (repeats[static_cast<std::size_t>(p)] || !regexes.MayMatch(p, lower_case)) continue;
      const RegexMatcher* matcher = regexes.Get(p);
      if (matcher == nullptr) continue;
      RegexMatch match;
      for (std::int32_t offset = 0; offset <= length;
           offset = static_cast<std::int32_t>(match.start) + 1) {
        if (!matcher->Search(line, offset, &match)) break;
        const auto s = static_cast<std::int32_t>(match.start);
        const auto e = static_cast<std::int32_t>(match.end);
        // Empty and duplicate spans go straight to the loop increment, so the offset still
        // advances.
        if (e <= s || !seen.insert({s, e}).second) continue;
        HeadingMatch h;
        h.lineIndex = static_cast<std::int32_t>(li);
        h.lineNumber = h.lineIndex + 1;
        h.matchText = std::move(match.text);
        h.start = s;
        h.end = e;
        // For a 20-byte line with a match from 2 to 12, these are 18 and 8.
        h.startToLineEnd = length - s;
        h.endToLineEnd = length - e;
        h.regexIndex = p;
        h.regexCapture = JoinGroups(match.groups);
        h.patternWeight = weights[static_cast<std::size_t>(p)];
        found.push_back(std::move(h));
      }
    }
  }

  std::sort(found.begin(), found.end(), BeforeForOverlap);
  // In order A every taken span starts at or before the candidate, so the
  // candidate meets one exactly when the furthest taken end lies past its start.
  std::vector<HeadingMatch> kept;
  std::int32_t line = -1, taken_end = -1;
  for (HeadingMatch& h : found) {
    // The furthest taken end is reset on each new line. On "2024/01/02" the full span 0..10 is
    // taken first, and "2024/01" and "01/02" start before 10 and are dropped.
    if (h.lineIndex != line) line = h.lineIndex, taken_end = -1;
    if (taken_end > h.start) continue;
    taken_end = std::max(taken_end, h.end);
    kept.push_back(std::move(h));
  }
  std::sort(kept.begin(), kept.end(), BeforeInResult);

  std::vector<HeadingMatch> result;
  for (HeadingMatch& h : kept) {
    // Plausibility is checked after overlap removal, so an implausible long match still removes
    // the shorter matches inside it: "1850/12/31" yields nothing.
    if (IsPlausibleDateText(h.matchText) || IsPlausibleTimeText(h.matchText))
      result.push_back(std::move(h));
  }
  // Scored last: the score is the same whenever it is computed, and only
  // the survivors need it.
  std::vector<LineFlags> flags;
  flags.reserve(lines.size());
  // Flags of every line are computed once, instead of four times per candidate.
  for (const std::string& l : lines) flags.push_back(FlagsOf(l));
  const LineFlags outside;
  auto flags_at = [&](std::int64_t index) -> const LineFlags& {
    if (index < 0 || index >= static_cast<std::int64_t>(flags.size())) return outside;
    return flags[static_cast<std::size_t>(index)];
  };
  std::int32_t scanned_line = -1;
  // The result is ordered by line, so each line's prefix counts are built once and reused for all
  // its candidates.
  std::optional<RestOfLineScanner> rest;
  for (HeadingMatch& h : result) {
    if (h.lineIndex != scanned_line) {
      scanned_line = h.lineIndex;
      rest.emplace(lines[static_cast<std::size_t>(h.lineIndex)]);
    }
    const std::int64_t i = h.lineIndex;
    // The same inputs ScoreHeadingLine would gather, so both give the same score for a candidate.
    h.score =
        Score({flags_at(i - 2), flags_at(i - 1), flags_at(i), flags_at(i + 1),
               lines[static_cast<std::size_t>(i)].size(),
               rest->Judge(static_cast<std::size_t>(h.start), static_cast<std::size_t>(h.end))},
              h, h.patternWeight);
  }
  return result;
}

}  // namespace quorvane
