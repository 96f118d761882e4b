// One diary entry from one JSON item: the program's own export keys and a
// social-network "tweet" object.
#ifndef VELMORA_IMPORT_ARTICLE_FROM_JSON_H_
#define VELMORA_IMPORT_ARTICLE_FROM_JSON_H_

#include <string_view>

#include "common/value_tree.h"
#include "import/import_records.h"

namespace quorvane {

// Every key is optional and a value of another type is ignored; a top-level
// "date" overrides the tweet's stamp and "html" overrides the html made from
// plain text. Where html is made from plain text (a post's "full_text", a
// "text" without "html"), "<" and ">" in it become "&lt;" and "&gt;": the
// page renders entry html, and such texts already carry their own "&amp;".
Article ArticleFromJson(const ValueTree& item);

// True unless the name holds a space, TAB, CR, LF or any ASCII punctuation
// character; an empty name is valid.
bool IsValidPropertyName(std::string_view name);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_ARTICLE_FROM_JSON_H_
