/*
 * Rebuilds an entry's HTML with popup spans around dates or keywords and links around addresses
 * and hashtags. MarkupWriter walks an HtmlText view, whose tag ends are found before the walk.
 * Each step takes one of four actions, tried in order: copy a tag (or a skipped element whole),
 * mark a date, write a link, or copy one element. Each action returns the next position or -1.
 * ReplaceHtml runs the steps to the end of the text, ReplaceHtml3 runs them from a stored position
 * until a time budget is spent, and ReplaceWord swaps dates and links for keyword spans. Every
 * span piece takes a new id from MarkupServices, and the group and keyword counters wrap at 32
 * bits.
 */
#include "content/popup_markup.h"

#include <time.h>

#include "common/guid.h"
#include "common/stored_literal.h"
#include "content/keyword_match.h"

namespace quorvane {
namespace {

// Adds 1 the way a 32-bit counter wraps, without signed overflow.
std::int32_t NextCount(std::int32_t count) {
  // For example 2147483647 gives -2147483648, the order the group-number test expects; the
  // conversion back to signed is modular from C++20 on.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

// to_string writes only ASCII digits and a minus sign, so widening each char is exact: -5 gives
// u"-5".
std::u16string Decimal(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Works on UTF-16 units, so surrogate pairs pass through; only units listed in escaped are
// replaced, and any listed unit not named in the switch falls to the default, which with the sets
// used here is only the apostrophe.
void AppendEscaped(std::u16string& out, std::u16string_view text, std::u16string_view escaped) {
  for (char16_t unit : text) {
    if (escaped.find(unit) == std::u16string_view::npos) {
      out += unit;
      continue;
    }
    switch (unit) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += u"&#39;";
        break;
    }
  }
}

// A value between quotes of an attribute.
std::u16string EscapeAttribute(std::u16string_view text) {
  std::u16string out;
  // All five characters, so the value can sit between either kind of quote.
  AppendEscaped(out, text, u"&<>\"'");
  return out;
}

std::uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Computed in 64 bits, then cut to the low 32, so the value wraps about every 49.7 days; callers
  // compare readings only by unsigned difference.
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

// The text of a span's opening tag after its id: the popup attributes down
// to the entry date (and, for keywords, the keyword), with the closing "'>".
std::u16string SpanTail(std::u16string_view escaped_popup_id, std::u16string_view group,
                        std::int32_t year, std::int32_t month, std::int32_t day) {
  // Starts with "'" to close the id value that OpenSpan opens after the GUID; the group is written
  // as given, and callers pass only digits or "word-" plus digits.
  std::u16string tail =
      DecodeLiteralW(StoredLiteral(u"' data-Velmora-popup-on-hover='1' data-Velmora-popup-id='"));
  tail += escaped_popup_id;
  tail += DecodeLiteralW(StoredLiteral(u"' data-Velmora-popup-group='"));
  tail += group;
  tail += DecodeLiteralW(StoredLiteral(u"' data-Velmora-popup-year='"));
  tail += Decimal(year);
  tail += DecodeLiteralW(StoredLiteral(u"' data-Velmora-popup-month='"));
  tail += Decimal(month);
  tail += DecodeLiteralW(StoredLiteral(u"' data-Velmora-popup-day='"));
  tail += Decimal(day);
  return tail;
}

// Writes the rebuilt HTML of one text; each method does one step at a
// position and returns the position after it, or -1 when its kind of match
// does not start there.
class MarkupWriter {
 public:
  // The popup id is escaped once here, and the fixed markup pieces are decoded once per writer
  // instead of once per span.
  MarkupWriter(const HtmlText& text, std::u16string_view popup_id, const MarkupServices& services)
      : text_(text),
        services_(services),
        popup_id_(EscapeAttribute(popup_id)),
        span_open_(DecodeLiteralW(StoredLiteral(u"<span id='"))),
        span_close_(DecodeLiteralW(StoredLiteral(u"</span>"))),
        tag_close_(DecodeLiteralW(StoredLiteral(u"'>"))),
        link_open_(DecodeLiteralW(StoredLiteral(u"<a href=\""))),
        link_text_(DecodeLiteralW(StoredLiteral(u"\">"))),
        link_close_(DecodeLiteralW(StoredLiteral(u"</a>"))) {}

  // Mutable so that callers can move the finished HTML out.
  std::u16string& out() { return out_; }
  std::int64_t size() const { return static_cast<std::int64_t>(text_.size()); }

  // A tag is copied; an element whose content is never marked up is copied
  // whole, to the end of its closing tag or of the text.
  std::int64_t CopyTagAt(std::int64_t o) {
    // TagEndAt gives the inclusive end of a tag starting at o, or a negative value when none
    // starts there.
    const std::int64_t tag_end = text_.TagEndAt(o);
    if (tag_end < 0) return -1;
    std::int64_t end = tag_end;
    const std::u16string name = TagNameBetween(text_.list(), o, tag_end);
    // As the tests show for script, textarea and an entry's own links, nothing inside such an
    // element is marked.
    if (IsSkippedContentTag(name)) {
      const std::int64_t closing = FindClosingTag(text_.list(), tag_end, name);
      // With no closing tag, the rest of the text is copied as it stands.
      end = closing >= 0 ? closing : size() - 1;
    }
    Copy(o, end);
    return end + 1;
  }

  std::int64_t MarkDateAt(std::int64_t o, const CivilDate& entry_date,
                          const DateVocabulary& vocabulary, std::int32_t& group) {
    const FoundDate found = FindDates(text_, o, entry_date, vocabulary);
    if (!found.found) return -1;
    // All pieces of one date share this group number; it goes up only after the date, so
    // "3日前と5月3日" gives groups 0 and 1.
    const std::u16string tail =
        SpanTail(popup_id_, Decimal(group), found.date.year, found.date.month, found.date.day) +
        tag_close_;
    WriteSpanned(o, found.end, tail);
    group = NextCount(group);
    return found.end + 1;
  }

  std::int64_t MarkKeywordAt(std::int64_t o, const KeywordList& keywords, std::int32_t year,
                             std::int32_t month, std::int32_t day, std::int32_t& counter) {
    std::int64_t index = -1;
    // index receives which keyword in the list matched; end is the inclusive end of the match,
    // which may hold tags.
    const std::int64_t end = MatchKeywordAt(text_, o, keywords, false, &index);
    if (end < 0) return -1;
    std::u16string keyword;
    // Rebuilt from the keyword's normalised elements, with each apostrophe written as
    // backslash-apostrophe before escaping, so "rock'n" reaches the attribute as rock\&#39;n.
    for (const std::u16string& element : keywords[static_cast<std::size_t>(index)]) {
      keyword += ElementIs(element, u'\'') ? u"\\'" : element;
    }
    std::u16string tail = SpanTail(
        popup_id_, DecodeLiteralW(StoredLiteral(u"word-")) + Decimal(counter), year, month, day);
    tail += DecodeLiteralW(
        StoredLiteral(u"' data-Velmora-popup-is-keyword='1' data-Velmora-popup-keyword='"));
    tail += EscapeAttribute(keyword);
    tail += tag_close_;
    WriteSpanned(o, end, tail);
    counter = NextCount(counter);
    return end + 1;
  }

  // The visible characters become links; tags inside (inline only) are
  // copied between the pieces.
  std::int64_t LinkAt(std::int64_t o, HashtagList& hashtags) {
    std::u16string target;
    // ReadLinkAt builds the target from the visible characters only, so every piece below links to
    // the same whole address.
    const std::int64_t end = ReadLinkAt(text_, o, target, hashtags);
    if (end < 0) return -1;
    std::u16string visible;
    for (std::int64_t p = o; p <= end;) {
      const std::int64_t tag_end = text_.TagEndAt(p);
      if (tag_end < 0) {
        visible += text_[p++];
        continue;
      }
      WriteLink(target, visible);
      Copy(p, tag_end);
      p = tag_end + 1;
    }
    // Writes the piece after the last tag.
    WriteLink(target, visible);
    return end + 1;
  }

  std::int64_t CopyElementAt(std::int64_t o) {
    // The fallback advances by exactly one, so a position where nothing matches still moves the
    // walk on.
    out_ += text_[o];
    return o + 1;
  }

  // One step of the date-and-link rebuild.
  std::int64_t RebuildStep(std::int64_t o, const CivilDate& entry_date,
                           const DateVocabulary& vocabulary, std::int32_t& group,
                           HashtagList& hashtags) {
    // Tags come first, so a "<" that opens a tag never starts a date or link; dates are tried
    // before addresses and hashtags.
    std::int64_t next = CopyTagAt(o);
    if (next < 0) next = MarkDateAt(o, entry_date, vocabulary, group);
    if (next < 0) next = LinkAt(o, hashtags);
    if (next < 0) next = CopyElementAt(o);
    return next;
  }

 private:
  void Copy(std::int64_t first, std::int64_t last) {
    // Inclusive of last.
    for (std::int64_t i = first; i <= last; ++i) out_ += text_[i];
  }

  void OpenSpan(const std::u16string& tail) {
    out_ += span_open_;
    // A new id for each piece, so a date split by tags gets ids g1, g2, g3 with the same tail.
    out_ += services_.new_guid();
    out_ += tail;
  }

  // The elements first..last inside spans, closed around every tag.
  void WriteSpanned(std::int64_t first, std::int64_t last, const std::u16string& tail) {
    OpenSpan(tail);
    for (std::int64_t p = first; p <= last;) {
      const std::int64_t tag_end = text_.TagEndAt(p);
      if (tag_end < 0) {
        out_ += text_[p++];
        continue;
      }
      // Closing before the tag and reopening after it keeps spans from crossing the entry's own
      // elements: "3<b>日</b>前" gives three spans.
      out_ += span_close_;
      Copy(p, tag_end);
      OpenSpan(tail);
      p = tag_end + 1;
    }
    out_ += span_close_;
  }

  void WriteLink(const std::u16string& target, std::u16string& visible) {
    if (visible.empty()) return;
    out_ += link_open_;
    // Only quotes and angle brackets are escaped, so character references the entry wrote, such as
    // &amp;, stay as written; the visible text is copied unescaped as entry HTML.
    AppendEscaped(out_, target, u"\"<>");
    out_ += link_text_;
    out_ += visible;
    out_ += link_close_;
    // Emptied so the next piece starts fresh; an empty piece writes nothing, so adjacent tags give
    // no empty link.
    visible.clear();
  }

  // References: the view and the services must outlive the writer.
  const HtmlText& text_;
  const MarkupServices& services_;
  const std::u16string popup_id_;
  const std::u16string span_open_;
  const std::u16string span_close_;
  const std::u16string tag_close_;
  const std::u16string link_open_;
  const std::u16string link_text_;
  const std::u16string link_close_;
  std::u16string out_;
};

}  // namespace

const MarkupServices& DefaultMarkupServices() {
  // Built once, on the first call, and shared by every later call.
  static const MarkupServices services{[] { return NewGuidString(); }, &MonotonicMilliseconds};
  return services;
}

std::u16string ReplaceHtml(const CharList& text, const CivilDate& entry_date,
                           std::u16string_view popup_id,
                           const std::vector<RelativeDateKeyword>& relative_keywords,
                           const std::vector<AnniversaryRule>& anniversary_rules,
                           HashtagList& hashtags, const MarkupServices& services) {
  // Tag ends are found once for the whole text before the walk begins.
  const std::vector<std::int64_t> tag_ends = FindTagEnds(text);
  const HtmlText view(text, tag_ends);
  const std::vector<KeywordList> relative_forms = FormsOf(relative_keywords);
  const std::vector<KeywordList> anniversary_forms = FormsOf(anniversary_rules);
  const DateVocabulary vocabulary{relative_forms, relative_keywords, anniversary_forms,
                                  anniversary_rules};
  MarkupWriter writer(view, popup_id, services);
  // Date groups count from 0 on each call.
  std::int32_t group = 0;
  for (std::int64_t o = 0; o < writer.size();) {
    o = writer.RebuildStep(o, entry_date, vocabulary, group, hashtags);
  }
  return std::move(writer.out());
}

std::u16string ReplaceHtml3(const TaggedText& text, const CivilDate& entry_date,
                            std::u16string_view popup_id, const DateVocabulary& vocabulary,
                            MarkupSlicePosition& position, std::uint32_t budget_ms,
                            const MarkupServices& services) {
  const HtmlText view = text.view();
  const std::int64_t size = static_cast<std::int64_t>(view.size());
  // Negative or past-the-end starts return nothing and leave every field of position unchanged, as
  // the header promises.
  if (position.start < 0 || position.start >= size) return std::u16string();
  // Read before the first step, so the budget covers the whole call.
  const std::uint32_t began = services.tick();
  MarkupWriter writer(view, popup_id, services);
  // Hashtags met while slicing are linked but dropped here.
  HashtagList unreported;
  for (std::int64_t o = position.start;;) {
    o = writer.RebuildStep(o, entry_date, vocabulary, position.group, unreported);
    // Updated after every step, so a break at any point leaves a position the next call resumes
    // from exactly; remaining reaches 0 at the end, which is where callers stop calling.
    position.start = o;
    position.remaining = size - o;
    // Unsigned difference: right across the tick's wrap.
    if (static_cast<std::uint32_t>(services.tick() - began) >= budget_ms) break;
    if (o >= size) break;
  }
  return std::move(writer.out());
}

std::u16string ReplaceWord(const CharList& text, std::int32_t year, std::int32_t month,
                           std::int32_t day, std::u16string_view popup_id,
                           const KeywordList& keywords, const MarkupServices& services) {
  const std::vector<std::int64_t> tag_ends = FindTagEnds(text);
  const HtmlText view(text, tag_ends);
  MarkupWriter writer(view, popup_id, services);
  std::int32_t counter = 0;
  // Only tags and keywords: no dates, addresses or hashtags are marked here, and the counter
  // starts at 0 on each call.
  for (std::int64_t o = 0; o < writer.size();) {
    std::int64_t next = writer.CopyTagAt(o);
    if (next < 0) next = writer.MarkKeywordAt(o, keywords, year, month, day, counter);
    if (next < 0) next = writer.CopyElementAt(o);
    o = next;
  }
  return std::move(writer.out());
}

}  // namespace quorvane
