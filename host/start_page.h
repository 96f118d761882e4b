// The fixed start page beside the program. The program refuses to start when
// it differs from the template in any character.
#ifndef VELMORA_HOST_START_PAGE_H_
#define VELMORA_HOST_START_PAGE_H_

#include <string>
#include <string_view>

namespace quorvane {

// "velmora-main.html", kept in its stored form.
std::string StartPageFileName();

// The eleven lines, each ending in one line feed.
std::u16string StartPageTemplate();

// Exact comparison, code unit by code unit.
bool IsStartPageIntact(std::u16string_view text);

// Reads "velmora-main.html" in `folder` (ending in "/") in whatever encoding
// it is saved, keeping its line ends as they are, and checks it.
bool CheckStartPageFile(const std::string& folder);

// The bilingual text of the box shown when the start page or the start-up
// script cannot be read, and its caption.
std::string StartupFailureText();
inline constexpr char kStartupFailureCaption[] = "Error";

}  // namespace quorvane

#endif  // VELMORA_HOST_START_PAGE_H_
