/*
 * Iterative scanners for the two hashtag patterns, one over stored UTF-8 bytes and one over
 * normalised UTF-16 units, plus a step that takes the stored tags out of a text for the tagger.
 * Each scanner runs from a "#" to the end of its run and resumes there, so matches never overlap
 * and the scan stays linear.
 */
#include "analysis/hashtag_scanner.h"

#include "analysis/word_compounds.h"
#include "common/text_conversion.h"
#include "content/char_list.h"

namespace quorvane {
namespace {

// "#" is a stop byte, so a stored tag never holds a second "#".
bool EndsStoredTag(char byte) { return byte == '#' || byte == ' ' || byte == '\r' || byte == '\n'; }

// The lookahead (?= |\r?\n|$) at `at`.
bool IsStoredTagEnd(std::string_view text, std::size_t at) {
  if (at == text.size()) return true;
  if (text[at] == ' ' || text[at] == '\n') return true;
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
}

bool EndsNormalizedTag(char16_t unit) { return unit == u'#' || IsScriptSpace(unit); }

}  // namespace

std::vector<HashtagSpan> FindStoredTextHashtags(std::string_view text) {
  std::vector<HashtagSpan> tags;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '#') {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !EndsStoredTag(text[end])) ++end;
    // A "#" directly followed by a stop byte is no tag; the scan resumes at the next byte, so
    // "##a" finds the tag at 1.
    if (end == at + 1) {
      ++at;
      continue;
    }
    // The run is greedy and none of its bytes can satisfy the lookahead, so
    // giving bytes back never helps; no "#" inside it can start the next try.
    if (IsStoredTagEnd(text, end)) tags.push_back({at, end - at});
    at = end;
  }
  return tags;
}

std::vector<HashtagSpan> FindNormalizedTextHashtags(std::u16string_view text) {
  std::vector<HashtagSpan> tags;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != u'#') {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !EndsNormalizedTag(text[end])) ++end;
    if (end == at + 1) {
      ++at;
      continue;
    }
    // There is no lookahead here: any non-empty run counts, so "#a#b" gives two tags.
    tags.push_back({at, end - at});
    at = end;
  }
  return tags;
}

std::vector<PlacedWord> TakeStoredTextHashtags(std::string& text, std::int64_t longest_word,
                                               std::string_view spared_tag) {
  std::vector<HashtagSpan> kept;
  std::vector<PlacedWord> tags;
  for (const HashtagSpan& span : FindStoredTextHashtags(text)) {
    const std::string_view bytes = std::string_view(text).substr(span.position, span.length);
    // The spared tag is compared as UTF-8 bytes; an empty spared_tag spares nothing.
    if (!spared_tag.empty() && bytes == spared_tag) continue;
    std::u16string tag = Utf8ToWide(bytes);
    if (IsLongerThan(tag.size(), longest_word)) continue;
    kept.push_back(span);
    tags.push_back({std::move(tag), span.position});
  }
  // Masking waits until after the scan so the spans stay valid, and each replacement keeps its
  // length, so every other byte keeps its offset.
  for (const HashtagSpan& span : kept) text.replace(span.position, span.length, span.length, '-');
  return tags;
}

}  // namespace quorvane
