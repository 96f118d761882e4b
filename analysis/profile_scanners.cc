/*
 * Two left-to-right scanners over UTF-16 text, written as index loops with no recursion, so a long
 * entry costs only time. ForEachProfileTag finds runs that start with '#'; ForEachEmbedGuid tries
 * each '<' with MatchEmbedAt, which finds the attribute name and leaves the value to
 * MatchEmbedValue. White space is IsScriptSpace throughout, and case is folded only for ASCII
 * letters.
 */
#include "analysis/profile_scanners.h"

#include <cstddef>
#include <optional>

#include "content/char_list.h"

namespace quorvane {
namespace {

constexpr std::u16string_view kDiv = u"div";
constexpr std::u16string_view kEmbedAttribute = u"data-embed-file-guid";

bool IsAngle(char16_t unit) { return unit == u'<' || unit == u'>'; }

char16_t FoldAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Whether `word` (lower-case ASCII) stands at `at`, ignoring ASCII case.
bool WordAt(std::u16string_view text, std::size_t at, std::u16string_view word) {
  // Checked as a subtraction so at + word.size() cannot overflow; the first test keeps the
  // subtraction from wrapping.
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (FoldAscii(text[at + i]) != word[i]) return false;
  }
  return true;
}

std::size_t SkipSpaces(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsScriptSpace(text[at])) ++at;
  return at;
}

struct EmbedMatch {
  std::size_t value_start = 0;
  std::size_t value_length = 0;
  std::size_t end = 0;  // just after the element's ">"
};

// The rest of the element once the attribute name has matched at `at`.
std::optional<EmbedMatch> MatchEmbedValue(std::u16string_view html, std::size_t at) {
  // `at` is on the attribute name, so reading resumes just after it; white space may stand on
  // either side of the '='.
  std::size_t i = SkipSpaces(html, at + kEmbedAttribute.size());
  if (i >= html.size() || html[i] != u'=') return std::nullopt;
  i = SkipSpaces(html, i + 1);
  if (i >= html.size() || (html[i] != u'"' && html[i] != u'\'')) return std::nullopt;
  const char16_t quote = html[i];
  const std::size_t value_start = i + 1;
  const std::size_t close = html.find(quote, value_start);
  // An unclosed quote or an empty value is no match; the close is the next same quote even past
  // angle brackets, so "a>b" is one value.
  if (close == std::u16string_view::npos || close == value_start) return std::nullopt;
  std::size_t end = close + 1;
  while (end < html.size() && !IsAngle(html[end])) ++end;
  // A '<' met before the next '>' rejects this attribute, as in ...="B"<>.
  if (end >= html.size() || html[end] != u'>') return std::nullopt;
  return EmbedMatch{value_start, close - value_start, end + 1};
}

// The element whose "<" is at `start`. The run before the attribute name is
// greedy, so the last name of the element that completes a match wins.
std::optional<EmbedMatch> MatchEmbedAt(std::u16string_view html, std::size_t start) {
  std::size_t i = SkipSpaces(html, start + 1);
  if (!WordAt(html, i, kDiv)) return std::nullopt;
  i += kDiv.size();
  // At least one white space must follow div, so "<divx" and "<div>" never match.
  if (i >= html.size() || !IsScriptSpace(html[i])) return std::nullopt;
  // limit is the first angle bracket after div; every candidate attribute name must start before
  // it.
  std::size_t limit = i;
  while (limit < html.size() && !IsAngle(html[limit])) ++limit;
  // Positions are tried from limit down, so of two attributes the later is tried first and wins
  // when its value completes; an earlier one is read only when every later one fails.
  for (std::size_t name = limit; name-- > i;) {
    if (!WordAt(html, name, kEmbedAttribute)) continue;
    if (std::optional<EmbedMatch> match = MatchEmbedValue(html, name)) return match;
  }
  return std::nullopt;
}

}  // namespace

void ForEachProfileTag(std::u16string_view text,
                       const std::function<void(std::u16string_view tag)>& found) {
  std::size_t at = 0;
  while ((at = text.find(u'#', at)) != std::u16string_view::npos) {
    std::size_t end = at + 1;
    while (end < text.size() && !IsScriptSpace(text[end])) ++end;
    // A '#' followed at once by white space or the end gives no tag; the search resumes one unit
    // on, so "##y" still yields "##y".
    if (end == at + 1) {
      ++at;
      continue;
    }
    found(text.substr(at, end - at));
    // end sits on the white space, so one unit past it; at the end of the text at stays at size
    // and the next find returns npos.
    at = end < text.size() ? end + 1 : end;  // the white space after the tag is consumed
  }
}

void ForEachEmbedGuid(std::u16string_view html,
                      const std::function<void(std::u16string_view guid)>& found) {
  std::size_t at = 0;
  while ((at = html.find(u'<', at)) != std::u16string_view::npos) {
    const std::optional<EmbedMatch> match = MatchEmbedAt(html, at);
    if (!match) {
      // One unit on, so a '<' inside a rejected element is tried next.
      ++at;
      continue;
    }
    found(html.substr(match->value_start, match->value_length));
    // Resuming after the element's '>' keeps matches from overlapping.
    at = match->end;
  }
}

}  // namespace quorvane
