// The private channel between a page's web-process extension and the UI
// process, which alone owns the display.
//
// When a page is created the UI process hands the extension one end of a
// socket pair. The extension sends blocking requests over it (any thread may
// call); the UI process answers each from its main loop. A request that is
// not answered in time, or whose channel is closed or not yet handed over,
// fails: the caller gives the page its failure value.
#ifndef VELMORA_PLATFORM_PAGE_CHANNEL_H_
#define VELMORA_PLATFORM_PAGE_CHANNEL_H_

#include <functional>
#include <optional>
#include <string>

#include "common/value_tree.h"

namespace quorvane {

// The web process's end.
class PageChannel {
 public:
  virtual ~PageChannel() = default;

  // Sends `name` with `arguments` and waits for the answer. Nullopt when the
  // UI process is gone, closed the channel, refused, or did not answer within
  // the channel's timeout. Requests of one channel are answered in order.
  virtual std::optional<ValueTree> Request(const std::string& name, const ValueTree& arguments) = 0;
};

// The UI process's end: what answers a page's requests.
class PageRequestHandler {
 public:
  // Answers the request; may be called after the channel is gone (it then
  // does nothing). A null answer is a refusal.
  using Reply = std::function<void(const ValueTree& answer)>;

  virtual ~PageRequestHandler() = default;

  // Called on the UI thread. `reply` is called once, before returning or
  // later from the main loop.
  virtual void OnPageRequest(const std::string& name, const ValueTree& arguments, Reply reply) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_PAGE_CHANNEL_H_
