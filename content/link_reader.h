// Bare addresses and hashtags in entry text, so that the markup can link
// them.
#ifndef VELMORA_CONTENT_LINK_READER_H_
#define VELMORA_CONTENT_LINK_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "content/char_list.h"

namespace quorvane {

// When an address (file://, http(s)://, ftp://, and http(s) with its "h"
// left off; case, width and inline tags as for keywords) or a hashtag starts
// at position: sets target to the address as written (with "h" put back) or
// to "#" and the tag text, adds a new hashtag's text to hashtags, and returns
// the last position of the link, a trailing inline tag included. Otherwise
// returns -1 and changes nothing.
std::int64_t ReadLinkAt(const CharList& list, std::int64_t position, std::u16string& target,
                        std::vector<std::u16string>& hashtags);

// ReadLinkAt for a "#" at position only.
std::int64_t ReadHashtagAt(const CharList& list, std::int64_t position, std::u16string& target,
                           std::vector<std::u16string>& hashtags);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_LINK_READER_H_
