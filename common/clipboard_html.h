// The clipboard's HTML as the page writes and reads it: the page builds the
// whole "HTML Format" text (a description header of "Name:value" lines, then
// the HTML with <!--StartFragment--> and <!--EndFragment--> around the part
// that was copied); other programs get the HTML without the header, and the
// page gets back only the fragment.
#ifndef VELMORA_COMMON_CLIPBOARD_HTML_H_
#define VELMORA_COMMON_CLIPBOARD_HTML_H_

#include <string>
#include <string_view>

namespace quorvane {

// The text between the first start marker and the first end marker (to the
// end of the text when the end marker lies before the start marker's end).
// Without either marker, the whole text and `*found` false. The text counts
// up to its first NUL.
std::string HtmlClipboardFragment(std::string_view html, bool* found);

// `clipboard_text` without its description header: the leading lines of the
// form "Name:value" when the text begins with "Version:"; unchanged otherwise.
std::string_view HtmlClipboardBody(std::string_view clipboard_text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_CLIPBOARD_HTML_H_
