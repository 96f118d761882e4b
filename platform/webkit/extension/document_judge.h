// Judges each document of the web process's pages when its script context
// appears, from what the process knows of its frame: what the frame held
// before, the verdict on the frame above it or on the page that opened its
// view, and its origins, read in a private script world. The rule itself is
// the host's (a callback).
#ifndef VELMORA_PLATFORM_WEBKIT_EXTENSION_DOCUMENT_JUDGE_H_
#define VELMORA_PLATFORM_WEBKIT_EXTENSION_DOCUMENT_JUDGE_H_

#include <functional>
#include <map>
#include <memory>

#include "platform/document_facts.h"

typedef struct _WebKitFrame WebKitFrame;
typedef struct _WebKitScriptWorld WebKitScriptWorld;

namespace quorvane {

class DocumentJudge {
 public:
  using Rule = std::function<bool(const DocumentFacts& facts)>;

  explicit DocumentJudge(Rule rule);
  DocumentJudge(const DocumentJudge&) = delete;
  DocumentJudge& operator=(const DocumentJudge&) = delete;
  ~DocumentJudge();

  struct Verdict {
    bool program = false;
    // This judgement found the first foreign document in a view's top-level
    // frame: the view is no longer the program's.
    bool foreign_top_level = false;
  };

  // Judges the frame's current document once; later calls for the same
  // document give the same verdict. A document that is not the program's
  // taints its frame for good, except the frame's first empty document
  // (every frame starts with one, made by whoever made the frame, and the
  // frame's next document is judged by its maker again). `start_page_only`:
  // the frame's page shows the start page and nothing else.
  Verdict Judge(WebKitFrame* frame, bool start_page_only);

 private:
  class FrameRecord;

  DocumentCreator FindCreator(WebKitFrame* frame, unsigned long long frame_id, bool top_level);

  Rule rule_;
  WebKitScriptWorld* probe_world_;  // isolated: page script cannot fake what it reads
  // Every frame of every page in this process, by frame id.
  std::map<unsigned long long, std::unique_ptr<FrameRecord>> frames_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_EXTENSION_DOCUMENT_JUDGE_H_
