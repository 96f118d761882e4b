// The popup markup of a shown entry: every date the text mentions becomes a
// span the page turns into a hover popup carrying the resolved day, bare
// addresses and hashtags become links, and (for ReplaceWord) the page's
// keywords become keyword spans. Spans never straddle a tag: where a match
// holds an inline tag, the span is closed before it and reopened after it.
//
// Attribute values are HTML-escaped (popup id, keyword text) and a link's
// target has its quotes and angle brackets escaped, so text from an entry can
// never add attributes or elements of its own.
#ifndef VELMORA_CONTENT_POPUP_MARKUP_H_
#define VELMORA_CONTENT_POPUP_MARKUP_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/calendar_rules.h"
#include "content/char_list.h"
#include "content/civil_date.h"
#include "content/date_finder.h"
#include "content/html_tag.h"
#include "content/link_reader.h"

namespace quorvane {

// What the markup takes from outside: span ids and the time budget's clock.
struct MarkupServices {
  // A new GUID for each span piece; "" gives «id=''».
  std::function<std::u16string()> new_guid;
  // Milliseconds of a monotonic clock, 32 bits, wrapping.
  std::function<std::uint32_t()> tick;
};

// NewGuidString and CLOCK_MONOTONIC.
const MarkupServices& DefaultMarkupServices();

// Dates (group numbers from 0), links and hashtags over the whole text; the
// hashtags met are added to hashtags.
std::u16string ReplaceHtml(const CharList& text, const CivilDate& entry_date,
                           std::u16string_view popup_id,
                           const std::vector<RelativeDateKeyword>& relative_keywords,
                           const std::vector<AnniversaryRule>& anniversary_rules,
                           HashtagList& hashtags,
                           const MarkupServices& services = DefaultMarkupServices());

// Where a sliced rebuild stands between calls.
struct MarkupSlicePosition {
  std::int32_t group = 0;      // the next date span's group number
  std::int64_t start = 0;      // the next position; negative counts as past the end
  std::int64_t remaining = 0;  // positions still to do after this slice
};

// The same rebuild as ReplaceHtml from position.start, one step at least,
// until budget_ms have passed since the call began or the text is done. The
// caller appends the slices. At or past the end, nothing is done and the
// position is left as given. Hashtags are linked but not reported.
std::u16string ReplaceHtml3(const TaggedText& text, const CivilDate& entry_date,
                            std::u16string_view popup_id, const DateVocabulary& vocabulary,
                            MarkupSlicePosition& position, std::uint32_t budget_ms,
                            const MarkupServices& services = DefaultMarkupServices());

// Keyword spans only (group "word-0", "word-1", ...), the first matching
// keyword of the list winning at each position; year, month and day are
// written as given. Keywords are lists of normalised characters.
std::u16string ReplaceWord(const CharList& text, std::int32_t year, std::int32_t month,
                           std::int32_t day, std::u16string_view popup_id,
                           const KeywordList& keywords,
                           const MarkupServices& services = DefaultMarkupServices());

}  // namespace quorvane

#endif  // VELMORA_CONTENT_POPUP_MARKUP_H_
