#include "import/text_diary_markup.h"

#include "common/case_fold.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "content/html_tag.h"

namespace quorvane {
namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length of the plain tag starting at text[start] ("<", an optional "/",
// the name, blanks, for a start tag an optional "/", ">"); 0 when there is
// none or its name is not one that may stay.
std::size_t KeptTagLength(std::string_view text, std::size_t start) {
  std::size_t i = start + 1;
  const bool closing = i < text.size() && text[i] == '/';
  if (closing) ++i;
  const std::size_t name_start = i;
  while (i < text.size() && IsAsciiAlnum(text[i])) ++i;
  const std::string_view name = text.substr(name_start, i - name_start);
  if (name.empty()) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (!closing && i < text.size() && text[i] == '/') ++i;
  if (i >= text.size() || text[i] != '>') return 0;
  if (!EqualsIgnoreCase(name, "br") && !IsInlineTag(Utf8ToWide(name))) return 0;
  return i + 1 - start;
}

// EscapeText's rule on bytes, so that a name that is not UTF-8 keeps its
// bytes; then the html escape.
std::string AttributeValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return EscapeHtml(escaped);
}

}  // namespace

std::string TextLineToHtml(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      html += text[i];
      continue;
    }
    if (const std::size_t length = KeptTagLength(text, i); length > 0) {
      html.append(text, i, length);
      i += length - 1;
    } else {
      html += "&lt;";
    }
  }
  return html;
}

std::string ImageElement(std::string_view file_name, std::string_view guid) {
  return "<img src=\"\" style=\"max-width: 100%; object-fit: contain;\" data-original-filename=\"" +
         AttributeValue(file_name) + "\" data-guid=\"" + AttributeValue(guid) + "\">";
}

}  // namespace quorvane
