// Small readings of a diary entry's stored values: the embedded-file markers
// in its HTML and its JSON list of attached files. The scanners are iterative
// and look at each start tag once, so long entries cost linear time.
#ifndef VELMORA_COMMON_ENTRY_HTML_H_
#define VELMORA_COMMON_ENTRY_HTML_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// (value of the first attribute, value of the second), UTF-8 as written.
using AttributePair = std::pair<std::string, std::string>;
// (guid, file name) of one attached file.
using AttachmentReference = std::pair<std::u16string, std::u16string>;

// For every start tag named tag (ASCII case ignored), in document order, whose
// attributes attribute_a and attribute_b both have non-empty values: the pair
// of those values. End tags and constructs opened by "<!" or "<?" are passed
// over (their text is still scanned). is_cancel_requested, which must not be
// empty, is asked before each tag; true ends the scan with what was found.
// Every caller asks for "div", "data-filename", "data-embed-file-guid".
std::vector<AttributePair> ExtractTagAttributePairs(
    std::string_view html, std::string_view tag, std::string_view attribute_a,
    std::string_view attribute_b, const std::function<bool()>& is_cancel_requested);

// The raw value of the first attribute called name (lower case) in the text
// of one start tag between its name and its ">"; empty when absent. Quoted
// values run to the matching quote, unquoted ones to whitespace, ">" or "/".
std::string GetTagAttributeValue(std::string_view attribute_text, std::string_view name);

// The (guid, filename) pairs of a JSON list of objects, in list order and
// with duplicates; elements whose "guid" or "filename" is not a string are
// passed over. Anything but a JSON list gives an empty result.
std::vector<AttachmentReference> ParseAttachList(std::string_view json);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ENTRY_HTML_H_
