/*
 * Reads a bare address or hashtag that starts at a text position. ReadLinkAt sends a "#" to
 * ReadHashtagAt and otherwise matches the link prefixes through MatchKeywordAt. Both readers then
 * collect elements with CollectUntil until an ending character or a non-inline tag, stepping over
 * inline tags. A hashtag's text is recorded in the shared HashtagList, and either reader returns
 * the last position it used.
 */
#include "content/link_reader.h"

#include <string_view>

#include "common/string_util.h"
#include "content/html_tag.h"
#include "content/keyword_match.h"

namespace quorvane {
namespace {

// The prefixes in the order they are tried; the first is the file prefix.
const KeywordList& LinkPrefixes() {
  static const KeywordList prefixes = {SplitIntoChars(u"file://"), SplitIntoChars(u"https://"),
                                       SplitIntoChars(u"ttps://"), SplitIntoChars(u"http://"),
                                       SplitIntoChars(u"ttp://"),  SplitIntoChars(u"ftp://")};
  return prefixes;
}

bool IsOneUnitOf(const std::u16string& element, std::u16string_view units) {
  return element.size() == 1 && units.find(element[0]) != std::u16string_view::npos;
}

bool EndsAddress(const std::u16string& element, bool file_address) {
  if (IsOneUnitOf(element, u"{}|^[]()<>\"'\uFF40\t\n\r")) return true;
  // Backslash and space end only non-file addresses, so a file path may contain them.
  return !file_address && IsOneUnitOf(element, u"\\ ");
}

bool EndsHashtag(const std::u16string& element) {
  return IsOneUnitOf(element, u"\\*+.?{}()[]^$-|/ \t\n\r");
}

// Collects the elements from first on until a non-inline tag or an element
// for which ends() holds; inline tags are stepped over. Returns the last
// position taken (first - 1 when none).
template <typename Ends>
std::int64_t CollectUntil(const HtmlText& list, std::int64_t first, Ends ends,
                          std::u16string& text) {
  // Starting at first - 1 lets a caller tell that nothing was taken.
  std::int64_t last = first - 1;
  std::int64_t i = first;
  while (IsInside(list, i)) {
    std::int64_t tag_end = -1;
    const TagAtPosition tag = ClassifyTagAt(list, i, &tag_end);
    if (tag == TagAtPosition::kOther) break;
    if (tag == TagAtPosition::kInline) {
      // A trailing inline tag counts in the returned span but adds nothing to text.
      last = tag_end;
      i = tag_end + 1;
      continue;
    }
    if (ends(list[i])) break;
    text += list[i];
    last = i;
    ++i;
  }
  return last;
}

}  // namespace

std::int64_t ReadHashtagAt(const HtmlText& list, std::int64_t position, std::u16string& target,
                           HashtagList& hashtags) {
  if (!IsInside(list, position) || !ElementIs(list[position], u'#')) return -1;
  std::u16string tag;
  const std::int64_t last = CollectUntil(list, position + 1, EndsHashtag, tag);
  // Inline tags alone after the "#" make no hashtag either.
  if (tag.empty()) return -1;
  // Add keeps a tag only the first time it is met, while target is set on every call.
  hashtags.Add(tag);
  target = u"#" + tag;
  return last;
}

std::int64_t ReadLinkAt(const HtmlText& list, std::int64_t position, std::u16string& target,
                        HashtagList& hashtags) {
  if (!IsInside(list, position)) return -1;
  if (ElementIs(list[position], u'#')) return ReadHashtagAt(list, position, target, hashtags);
  std::int64_t prefix = -1;
  // prefix receives the index of the matched prefix in LinkPrefixes.
  if (MatchKeywordAt(list, position, LinkPrefixes(), false, &prefix) < 0) return -1;
  const bool file_address = prefix == 0;
  std::u16string address;
  // Collection starts again at position, so the prefix as written becomes part of the address.
  const std::int64_t last = CollectUntil(
      list, position,
      [file_address](const std::u16string& e) { return EndsAddress(e, file_address); }, address);
  if (address.empty()) return -1;
  if (StartsWithW(address, u"ttp://") || StartsWithW(address, u"ttps://")) {
    address.insert(address.begin(), u'h');
  }
  target = address;
  return last;
}

}  // namespace quorvane
