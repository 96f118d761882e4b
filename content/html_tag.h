// Tags in entry text: where a tag starts and what it is called, the inline
// tags that every text match sees through, and the elements whose content is
// passed through untouched. All functions are pure and iterative.
#ifndef VELMORA_CONTENT_HTML_TAG_H_
#define VELMORA_CONTENT_HTML_TAG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/char_list.h"

namespace quorvane {

// When a tag starts at position (a "<" whose ">" comes before any unquoted
// "<", quotes honoured with backslash escapes), returns the position of its
// ">" and sets name to the tag's name as written ("" when none can be read).
// Otherwise returns -1 and leaves name alone.
std::int64_t ReadHtmlTagAt(const CharList& list, std::int64_t position, std::u16string& name);

// For every position, what ReadHtmlTagAt returns there: the position of the
// ">" ending the tag that starts at it, or -1. One pass over the list, for
// walkers that visit every position: calling ReadHtmlTagAt at each "<" costs
// a scan to the end of the list for every "<" that an unclosed quote follows.
std::vector<std::int64_t> FindTagEnds(const CharList& list);

// The name read from the text of one tag, "<" through ">": the first run of
// non-space units other than ">" after a "<" (and an optional "/") anywhere
// in the text; "" when there is none.
std::u16string TagNameFromText(std::u16string_view tag_text);

// span font b i u s strike big small em strong basefont tt, compared with
// ASCII and full-width A-Z folded.
bool IsInlineTag(std::u16string_view name);
std::vector<std::u16string> GetInlineTagNames();

// The empty name and the elements whose text is never marked up (forms,
// frames, objects, scripts, links...).
bool IsSkippedContentTag(std::u16string_view name);

// The position of the ">" ending the first closing tag of name found from
// start (not nesting-aware; tags inside quoted attribute values of other tags
// do not count), or -1. The name is matched as text, ASCII case ignored, with
// white space allowed around the "/" and before the ">".
std::int64_t FindClosingTag(const CharList& list, std::int64_t start, std::u16string_view name);

// Entry text as the readers below and in the other content files see it:
// the list, and where a walker visits every position, the table of tag ends
// it built once with FindTagEnds. Without a table, each "<" a reader meets is
// read with ReadHtmlTagAt. A view: the list and table must outlive it.
class HtmlText {
 public:
  // Implicit, so that a list can be handed to any reader as it is.
  HtmlText(const CharList& list) : list_(&list) {}  // NOLINT(google-explicit-constructor)
  HtmlText(const CharList& list, const std::vector<std::int64_t>& tag_ends)
      : list_(&list), tag_ends_(&tag_ends) {}

  const CharList& list() const { return *list_; }
  std::size_t size() const { return list_->size(); }
  const std::u16string& operator[](std::int64_t position) const {
    return (*list_)[static_cast<std::size_t>(position)];
  }
  // The ">" of the tag starting at position, or -1.
  std::int64_t TagEndAt(std::int64_t position) const;

 private:
  const CharList* list_;
  const std::vector<std::int64_t>* tag_ends_ = nullptr;
};

inline bool IsInside(const HtmlText& text, std::int64_t position) {
  return IsInside(text.list(), position);
}

// A list together with its table of tag ends, built once: what a walker over
// the whole text keeps (the sliced markup keeps one across calls).
class TaggedText {
 public:
  TaggedText() = default;
  explicit TaggedText(CharList list) : list_(std::move(list)), tag_ends_(FindTagEnds(list_)) {}

  const CharList& list() const { return list_; }
  const std::vector<std::int64_t>& tag_ends() const { return tag_ends_; }
  HtmlText view() const { return HtmlText(list_, tag_ends_); }

 private:
  CharList list_;
  std::vector<std::int64_t> tag_ends_;
};

// The name of the tag from position to its ">" at end, as TagNameFromText
// reads the tag's text; usually read from the first few units only.
std::u16string TagNameBetween(const CharList& list, std::int64_t position, std::int64_t end);

// What starts at position: no tag, an inline tag (which text matches step
// over) or another tag (which ends them). *end receives a tag's ">".
enum class TagAtPosition { kNone, kInline, kOther };
TagAtPosition ClassifyTagAt(const HtmlText& text, std::int64_t position, std::int64_t* end);

// Whether an inline tag starts at position; end receives its ">" when so.
bool InlineTagAt(const HtmlText& text, std::int64_t position, std::int64_t* end);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_HTML_TAG_H_
