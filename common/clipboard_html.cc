/*
 * Slices the page's clipboard HTML using only string_view searches. HtmlClipboardFragment cuts out
 * the marked fragment. HtmlClipboardBody drops the leading header lines that IsHeaderLine accepts.
 */
#include "common/clipboard_html.h"

#include "common/string_util.h"

namespace quorvane {
namespace {

constexpr std::string_view kStartMarker = "<!--StartFragment-->";
constexpr std::string_view kEndMarker = "<!--EndFragment-->";
constexpr std::string_view kHeaderStart = "Version:";

// A header line needs a non-empty run of ASCII letters before its first colon; the value may hold
// more colons, as a URL does.
bool IsHeaderLine(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : line.substr(0, colon)) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

std::string HtmlClipboardFragment(std::string_view html, bool* found) {
  html = html.substr(0, html.find('\0'));
  const auto start =
      html.size() >= kStartMarker.size() ? html.find(kStartMarker) : std::string_view::npos;
  const auto end =
      html.size() >= kEndMarker.size() ? html.find(kEndMarker) : std::string_view::npos;
  if (start == std::string_view::npos || end == std::string_view::npos) {
    *found = false;
    return std::string(html);
  }
  *found = true;
  const auto begin = start + kStartMarker.size();
  // For "<!--EndFragment-->a<!--StartFragment-->b" the end marker lies before the fragment begins,
  // so "b" to the end of the text is returned.
  if (end < begin) return std::string(html.substr(begin));
  return std::string(html.substr(begin, end - begin));
}

std::string_view HtmlClipboardBody(std::string_view clipboard_text) {
  if (!StartsWith(clipboard_text, kHeaderStart)) return clipboard_text;
  std::string_view rest = clipboard_text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // A last line with no newline is never removed, so "Version:0.9" alone comes back whole.
    if (end == std::string_view::npos || !IsHeaderLine(rest.substr(0, end))) break;
    rest.remove_prefix(end + 1);
  }
  return rest;
}

}  // namespace quorvane
