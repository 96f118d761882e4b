/*
 * Reads HTML tags out of a list of text elements. ReadHtmlTagAt scans forward from a "<" to its
 * ">", honouring quotes and backslash escapes. FindTagEnds gives the same answer for every
 * position in one backward pass, and HtmlText::TagEndAt uses whichever of the two the view allows.
 * Names come from TagNameFromText or the shorter read in TagNameBetween. ClassifyTagAt combines a
 * tag's end and its name to tell inline tags from other tags, while FindClosingTag scans on its
 * own for the first closing tag of a name.
 */
#include "content/html_tag.h"

#include <array>

#include "common/case_fold.h"

namespace quorvane {
namespace {

constexpr std::array<std::u16string_view, 13> kInlineTagNames = {
    u"span", u"font",  u"b",  u"i",      u"u",        u"s", u"strike",
    u"big",  u"small", u"em", u"strong", u"basefont", u"tt"};

// The empty name is listed so that a tag with no readable name, such as "<>", counts as skipped
// content.
constexpr std::array<std::u16string_view, 18> kSkippedContentTagNames = {
    u"",         u"map",    u"object",   u"applet",   u"frameset", u"frame",
    u"noframe",  u"iframe", u"form",     u"textarea", u"select",   u"option",
    u"optgroup", u"button", u"fieldset", u"script",   u"noscript", u"a"};

template <std::size_t N>
bool IsOneOf(std::u16string_view name, const std::array<std::u16string_view, N>& names) {
  for (std::u16string_view candidate : names) {
    if (EqualsIgnoreCaseW(name, candidate)) return true;
  }
  return false;
}

// Anything other than ">" and script white space belongs to a name, so "/", "!" and quotes all do;
// "<br/>" reads as "br/".
bool IsNameUnit(char16_t unit) { return unit != u'>' && !IsScriptSpace(unit); }

// Folds only ASCII A-Z, so HoldsClosingTag ignores case for ASCII letters alone.
char16_t FoldAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// Whether buffer holds "<", spaces, "/", spaces, name, spaces, ">" anywhere.
bool HoldsClosingTag(std::u16string_view buffer, std::u16string_view name) {
  const std::size_t size = buffer.size();
  for (std::size_t start = 0; start < size; ++start) {
    if (buffer[start] != u'<') continue;
    std::size_t i = start + 1;
    while (i < size && IsScriptSpace(buffer[i])) ++i;
    if (i >= size || buffer[i] != u'/') continue;
    ++i;
    while (i < size && IsScriptSpace(buffer[i])) ++i;
    // Keeps the comparison loop below from reading past the buffer when too few units remain.
    if (size - i < name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      same = FoldAscii(buffer[i + k]) == FoldAscii(name[k]);
    }
    if (!same) continue;
    i += name.size();
    while (i < size && IsScriptSpace(buffer[i])) ++i;
    if (i < size && buffer[i] == u'>') return true;
  }
  return false;
}

}  // namespace

// Returns at the first "<" that yields a name, and otherwise keeps looking. So "< x='<em>'>" gives
// "em", while "< b>" gives "".
std::u16string TagNameFromText(std::u16string_view text) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] != u'<') continue;
    std::size_t start = i + 1;
    // An optional "/" is taken only when a name follows it; otherwise the
    // "/" itself begins the name.
    if (start + 1 < size && text[start] == u'/' && IsNameUnit(text[start + 1])) ++start;
    if (start >= size || !IsNameUnit(text[start])) continue;
    std::size_t end = start;
    while (end < size && IsNameUnit(text[end])) ++end;
    return std::u16string(text.substr(start, end - start));
  }
  return std::u16string();
}

std::int64_t ReadHtmlTagAt(const CharList& list, std::int64_t position, std::u16string& name) {
  if (!IsInside(list, position) || !ElementIs(list[position], u'<')) return -1;
  const std::int64_t size = static_cast<std::int64_t>(list.size());
  char16_t quote = 0;
  std::int64_t end = -1;
  // Stops at the first unquoted ">". It fails on an unquoted "<", where another tag starts, or on
  // reaching the end of the list.
  for (std::int64_t i = position + 1; i < size && end < 0; ++i) {
    const std::u16string& element = list[i];
    if (quote == 0) {
      if (ElementIs(element, u'>')) {
        end = i;
      } else if (ElementIs(element, u'<')) {
        return -1;
      } else if (ElementIs(element, u'"') || ElementIs(element, u'\'')) {
        quote = element[0];
      }
    } else if (ElementIs(element, u'\\')) {
      if (i + 1 >= size) return -1;
      if (ElementIs(list[i + 1], quote)) ++i;
    } else if (ElementIs(element, quote)) {
      quote = 0;
    }
  }
  if (end < 0) return -1;
  std::u16string text;
  // The name is read from the joined units, so a multi-unit element such as ">x" adds its units,
  // and its ">" unit ends the name.
  for (std::int64_t i = position; i <= end; ++i) text += list[i];
  name = TagNameFromText(text);
  return end;
}

std::vector<std::int64_t> FindTagEnds(const CharList& list) {
  const std::size_t size = list.size();
  // end_from[x]: where a tag scan that is outside quotes at x finds its ">"
  // (-1: it meets another "<" or the end first).
  std::vector<std::int64_t> end_from(size + 1, -1);
  // A quoted run opened at x ends at the first quote of its kind after x
  // that no "\" precedes (the scan visits every "\" and steps over the quote
  // after it); next_single and next_double hold those positions.
  std::int64_t next_single = -1;
  std::int64_t next_double = -1;
  // Walks from the end, so end_from[x + 1] and the next unescaped quote positions are already
  // known at x; the extra sentinel entry end_from[size] stays -1.
  for (std::size_t x = size; x-- > 0;) {
    const std::u16string& element = list[x];
    const bool single = ElementIs(element, u'\'');
    const bool double_quote = ElementIs(element, u'"');
    if (ElementIs(element, u'>')) {
      end_from[x] = static_cast<std::int64_t>(x);
    } else if (single || double_quote) {
      const std::int64_t closing = single ? next_single : next_double;
      // A quote at x resumes after its closing quote. In "<'>'>", the quote at 1 closes at 3, and
      // the scan continues outside quotes at 4, which is ">", so the result is 4.
      end_from[x] = closing < 0 ? -1 : end_from[static_cast<std::size_t>(closing) + 1];
    } else if (!ElementIs(element, u'<')) {
      end_from[x] = end_from[x + 1];
    }
    // Updated only after end_from[x] is set, so a quote never closes itself. A quote preceded by a
    // backslash closes no run opened before it.
    const bool escaped = x > 0 && ElementIs(list[x - 1], u'\\');
    if (single && !escaped) next_single = static_cast<std::int64_t>(x);
    if (double_quote && !escaped) next_double = static_cast<std::int64_t>(x);
  }
  // Rewritten in place into the result: p reads p + 1 before it is rewritten.
  for (std::size_t p = 0; p < size; ++p) {
    // A tag scan starts one past its "<", so the answer at a "<" is end_from[p + 1]; every other
    // position gets -1.
    end_from[p] = ElementIs(list[p], u'<') ? end_from[p + 1] : -1;
  }
  // Drops the sentinel so that the result holds one entry per element.
  end_from.pop_back();
  return end_from;
}

bool IsInlineTag(std::u16string_view name) { return IsOneOf(name, kInlineTagNames); }

std::vector<std::u16string> GetInlineTagNames() {
  return std::vector<std::u16string>(kInlineTagNames.begin(), kInlineTagNames.end());
}

bool IsSkippedContentTag(std::u16string_view name) {
  return IsOneOf(name, kSkippedContentTagNames);
}

std::int64_t HtmlText::TagEndAt(std::int64_t position) const {
  if (!IsInside(*list_, position)) return -1;
  // The table must have been built from this same list, since it is indexed by position alone.
  // Without a table, a fresh scan runs and its name is discarded.
  if (tag_ends_ != nullptr) return (*tag_ends_)[static_cast<std::size_t>(position)];
  std::u16string name;
  return ReadHtmlTagAt(*list_, position, name);
}

std::u16string TagNameBetween(const CharList& list, std::int64_t position, std::int64_t end) {
  // The units after the "<", read one by one across elements.
  std::int64_t element = position + 1;
  std::size_t offset = 0;
  // Yields the units after the "<" one at a time, skipping empty elements. It stops at end, so a
  // name never reads past the tag's ">".
  auto next = [&](char16_t* unit) {
    while (element <= end && offset >= list[element].size()) {
      ++element;
      offset = 0;
    }
    if (element > end) return false;
    *unit = list[element][offset++];
    return true;
  };
  auto rest_of_name = [&](std::u16string name) {
    for (char16_t unit = 0; next(&unit) && IsNameUnit(unit);) name += unit;
    return name;
  };
  char16_t first = 0;
  if (ElementIs(list[position], u'<') && next(&first)) {
    if (first == u'/') {
      char16_t second = 0;
      // As in TagNameFromText, "/" is skipped only when a name unit follows it; otherwise the name
      // is "/".
      if (next(&second) && IsNameUnit(second)) return rest_of_name(std::u16string(1, second));
      return u"/";
    }
    if (IsNameUnit(first)) return rest_of_name(std::u16string(1, first));
  }
  // Rare forms ("< b>", "<>"): the name may come from a later "<".
  std::u16string text;
  for (std::int64_t i = position; i <= end; ++i) text += list[i];
  return TagNameFromText(text);
}

TagAtPosition ClassifyTagAt(const HtmlText& text, std::int64_t position, std::int64_t* end) {
  if (!IsInside(text, position) || !ElementIs(text[position], u'<')) return TagAtPosition::kNone;
  const std::int64_t tag_end = text.TagEndAt(position);
  if (tag_end < 0) return TagAtPosition::kNone;
  *end = tag_end;
  // *end is written for kOther as well as kInline; the name is read only once the end is known.
  return IsInlineTag(TagNameBetween(text.list(), position, tag_end)) ? TagAtPosition::kInline
                                                                     : TagAtPosition::kOther;
}

bool InlineTagAt(const HtmlText& text, std::int64_t position, std::int64_t* end) {
  std::int64_t tag_end = -1;
  // Reads into a local, so *end stays untouched when there is no tag or the tag is not inline.
  if (ClassifyTagAt(text, position, &tag_end) != TagAtPosition::kInline) return false;
  *end = tag_end;
  return true;
}

std::int64_t FindClosingTag(const CharList& list, std::int64_t start, std::u16string_view name) {
  if (start < 0) return -1;
  const std::int64_t size = static_cast<std::int64_t>(list.size());
  std::u16string buffer;
  bool candidate = false;
  bool in_single = false;
  bool in_double = false;
  for (std::int64_t i = start; i < size; ++i) {
    const std::u16string& element = list[i];
    const bool quoted = in_single || in_double;
    // Only an unquoted "<" starts a candidate and resets the buffer, so a "<" inside an attribute
    // value joins the current buffer.
    if (ElementIs(element, u'<') && !quoted) {
      buffer.assign(1, u'<');
      candidate = true;
      continue;
    }
    // Text and quotes outside a candidate are skipped, so an apostrophe in content such as "it's"
    // opens no quote.
    if (!candidate) continue;
    if (ElementIs(element, u'>')) {
      // A quoted ">" is left out of the buffer, so a "</a>" inside an attribute value never forms
      // a closing tag for HoldsClosingTag.
      if (quoted) continue;
      buffer += element;
      if (HoldsClosingTag(buffer, name)) return i;
      // A tag that is not the wanted closing tag resets the scan. Both quote flags are already
      // false here, since only an unquoted ">" gets this far.
      buffer.clear();
      candidate = false;
      continue;
    }
    if (ElementIs(element, u'"')) {
      if (!in_single) in_double = !in_double;
    } else if (ElementIs(element, u'\'')) {
      if (!in_double) in_single = !in_single;
    }
    buffer += element;
  }
  return -1;
}

}  // namespace quorvane
