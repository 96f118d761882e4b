// The fixed list of date and time expressions that text diaries are read
// with, and the appearance search: a pattern of the list, the separators its
// groups must capture and the text that must stand around a match, tried at
// every start position of a line.
//
// The list index is what the page and the import exchange, so its order,
// repeats included, never changes. Texts are UTF-8; offsets are bytes.
#ifndef VELMORA_IMPORT_APPEAR_REGEXES_H_
#define VELMORA_IMPORT_APPEAR_REGEXES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/appear_records.h"

namespace quorvane {

class RegexMatcher;

inline constexpr std::size_t kAppearRegexCount = 29;
// Index 0 is the clock-time expression; all others are dates.
inline constexpr int kTimeRegexIndex = 0;

// The 29 expressions, in index order.
std::vector<std::string> BuildDateAppearanceRegexes();

// The list compiled (extended, ASCII case ignored), each expression on its
// first use on a thread and kept for the thread: TRE's compilation of the
// list costs more than the analysis of most files. A compiled expression
// serves the thread that asked for it. The expressions are compiled without
// RegexMatcher's own literal check: a caller that tries many of them on one
// line checks the literals itself (MayMatch), on the line folded once.
class AppearRegexSet {
 public:
  AppearRegexSet();
  ~AppearRegexSet();
  AppearRegexSet(const AppearRegexSet&) = delete;
  AppearRegexSet& operator=(const AppearRegexSet&) = delete;

  const std::vector<std::string>& sources() const { return sources_; }
  // Whether `index` names an entry; anything else means "no pattern".
  bool IsValidIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < sources_.size();
  }
  // The compiled entry; null for an invalid index or one that fails to compile.
  const RegexMatcher* Get(int index) const;
  // False when no match of a valid entry can lie in the text whose ASCII
  // letters are lower-cased (ToLower): it lacks a literal every match needs.
  bool MayMatch(int index, std::string_view lower_case_text) const;

 private:
  const std::vector<std::string>& sources_;
};

// The capture groups' texts joined in group order.
std::string JoinGroups(const std::vector<std::string>& groups);

// The bytes around a match up to the nearest ASCII digit on either side; a
// side that reaches the line's edge gets "\n" at that edge.
struct MatchContext {
  std::string left;
  std::string right;

  bool operator==(const MatchContext&) const = default;
};
MatchContext GetMatchContext(std::string_view text, std::size_t start, std::size_t end);

// A byte span in a line; start -1 when none.
struct TextSpan {
  std::int64_t start = -1;
  std::int64_t end = -1;
};

// The first match of `pattern` in `line` whose groups capture regexCapture,
// whose surroundings end with leftText and begin with rightText, and whose
// text passes the date test (or, with `date_span` null, the time test and
// overlaps no recorded date span). A date search records in `record_span`
// the span of its last match with the right captures, tested or not.
std::optional<std::string> FindDateAppearance(const std::string& line, const AppearPattern& pattern,
                                              AppearRegexSet& regexes, TextSpan* record_span);
std::optional<std::string> FindTimeAppearance(const std::string& line, const AppearPattern& pattern,
                                              AppearRegexSet& regexes, const TextSpan& date_span);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_APPEAR_REGEXES_H_
