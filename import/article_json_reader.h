// Streaming reader of diary entries in JSON files: the program's own export
// (an array of entry objects), a social-network archive (script text, then an
// array of objects holding a "tweet"), one entry object, or an object with an
// "items" array. The first top-level object or array is streamed through a
// SAX parser and each entry object is handed to a callback as soon as it
// closes, so memory stays bounded by the largest entry, not the file.
#ifndef VELMORA_IMPORT_ARTICLE_JSON_READER_H_
#define VELMORA_IMPORT_ARTICLE_JSON_READER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "common/value_tree.h"

namespace quorvane {

struct JsonLoadResult {
  bool ok = false;              // the parse ended without error or cancellation
  bool cancelled = false;       // stopped by the cancel flag or the callback
  std::uint64_t itemCount = 0;  // items handed over and accepted
  std::string message;          // the last error or stop message
};

// Takes one entry object (it may be moved from); false stops the reading.
using ArticleItemCallback = std::function<bool(ValueTree& item)>;

// Which objects are items: in a file whose root is an array, each object
// directly inside it; in a file whose root is an object, each object directly
// inside an array opened while the latest key seen was "items" (one such
// array at a time), and the root object itself when it closes, holding what
// was not handed out. Elements of a root array that are not objects are
// dropped as they close. Nesting deeper than kValueTreeMaxDepth ends the
// parse with a message; items handed over before any failure stay handed.
//
// `path` is UTF-8 bytes; `cancel` may be null and is tested at every step.
// With use_range false the file is parsed from its first byte.
void LoadArticleJsonItems(JsonLoadResult& result, const std::string& path, bool use_range,
                          const std::atomic<bool>* cancel, const ArticleItemCallback& callback);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_ARTICLE_JSON_READER_H_
