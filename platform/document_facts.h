// What the web process knows of one document when its script context
// appears: the facts the host's trust rule judges.
#ifndef VELMORA_PLATFORM_DOCUMENT_FACTS_H_
#define VELMORA_PLATFORM_DOCUMENT_FACTS_H_

#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// Who made a document, as far as the web process can tell: the frame above
// it (for a frame's document) or the page that opened its view (for a view's
// top-level document).
enum class DocumentCreator {
  kNone,     // not found: a top-level document nobody opened, or a frame whose
             // parent the web process could not identify
  kProgram,  // a document judged the program's, still in its frame
  kForeign,  // any other document
};

struct DocumentFacts {
  std::string_view url;
  // The origin the document runs with ("null" for opaque origins, "file://"
  // for local files) and the origins of the frames above it, nearest first.
  std::string_view origin;
  std::span<const std::string> ancestor_origins;
  bool top_level = false;
  DocumentCreator creator = DocumentCreator::kNone;
  // The frame held a document that was not the program's before: whatever
  // that document made may have followed it into the frame.
  bool frame_tainted = false;
  // The view shows the start page and nothing else: its top-level frame
  // takes no script-made document.
  bool start_page_only = false;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_DOCUMENT_FACTS_H_
