// The markup a text diary's entry is shown with: its lines as html that can
// carry only simple inline formatting, and the image element that takes the
// place of a picture's mention.
#ifndef VELMORA_IMPORT_TEXT_DIARY_MARKUP_H_
#define VELMORA_IMPORT_TEXT_DIARY_MARKUP_H_

#include <string>
#include <string_view>

namespace quorvane {

// The text with every "<" written as "&lt;", except where it opens a start
// or end tag without attributes of an inline tag (b, i, span...) or of br
// ("<b>", "</b>", "<br>", "<br />"): those stay markup. A text file can thus
// make words bold, but never put a script, an image or a frame into the page.
std::string TextLineToHtml(std::string_view text);

// <img src="" style="max-width: 100%; object-fit: contain;"
// data-original-filename="NAME" data-guid="GUID"> on one line, both values
// escaped as text (backslash, tab and line breaks) and then for html.
std::string ImageElement(std::string_view file_name, std::string_view guid);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_TEXT_DIARY_MARKUP_H_
