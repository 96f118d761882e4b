// Entry html read from import files, made fit to store: the identifiers of
// images and embedded files exchanged for those of the stored contents, and
// script content taken out, since the page that shows an entry holds every
// App_ function. Both walk the start tags by hand (no expression engine, no
// recursion), so a megabyte entry costs linear time.
#ifndef VELMORA_IMPORT_IMPORTED_HTML_H_
#define VELMORA_IMPORT_IMPORTED_HTML_H_

#include <string>
#include <string_view>

namespace quorvane {

// The html with the value of `attribute` replaced by `new_value` in every
// start tag named `tag` whose quoted value equals `old_value`. Tag name,
// attribute name and old value are compared ignoring ASCII case; the new value
// is written HTML-escaped between the value's own quotes. Everything else is
// copied byte for byte.
std::string RewriteHtmlAttribute(std::string_view html, std::string_view tag,
                                 std::string_view attribute, std::string_view old_value,
                                 std::string_view new_value);

// The html without script, iframe, object, embed and frame elements (with
// their content where they have one), without attributes whose name begins
// with "on", and without href, src, action, formaction and xlink:href
// attributes whose value begins with "javascript:" once character references
// are read, blanks before it skipped and tabs and line breaks dropped (as a
// browser reads a URL). All else is kept as written: html without any of
// these comes back unchanged.
std::string RemoveActiveContent(std::string_view html);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORTED_HTML_H_
