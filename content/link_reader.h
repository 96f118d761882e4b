// Bare addresses and hashtags in entry text, so that the markup can link
// them.
#ifndef VELMORA_CONTENT_LINK_READER_H_
#define VELMORA_CONTENT_LINK_READER_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/char_list.h"
#include "content/html_tag.h"

namespace quorvane {

// The hashtags met in a text: each text once, in the order first met. A set
// beside the list keeps adding constant-time however many there are.
class HashtagList {
 public:
  void Add(const std::u16string& tag) {
    if (seen_.insert(tag).second) texts_.push_back(tag);
  }
  const std::vector<std::u16string>& texts() const { return texts_; }

 private:
  std::vector<std::u16string> texts_;
  std::unordered_set<std::u16string> seen_;
};

// When an address (file://, http(s)://, ftp://, and http(s) with its "h"
// left off; case, width and inline tags as for keywords) or a hashtag starts
// at position: sets target to the address as written (with "h" put back) or
// to "#" and the tag text, adds a new hashtag's text to hashtags, and returns
// the last position of the link, a trailing inline tag included. Otherwise
// returns -1 and changes nothing.
std::int64_t ReadLinkAt(const HtmlText& list, std::int64_t position, std::u16string& target,
                        HashtagList& hashtags);

// ReadLinkAt for a "#" at position only.
std::int64_t ReadHashtagAt(const HtmlText& list, std::int64_t position, std::u16string& target,
                           HashtagList& hashtags);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_LINK_READER_H_
