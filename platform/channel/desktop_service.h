// The UI process's answers to the desktop requests of a page: each request
// read, checked and carried out on the desktop. A request of the wrong shape
// is refused and reaches nothing.
#ifndef VELMORA_PLATFORM_CHANNEL_DESKTOP_SERVICE_H_
#define VELMORA_PLATFORM_CHANNEL_DESKTOP_SERVICE_H_

#include "platform/desktop.h"
#include "platform/page_channel.h"

namespace quorvane {

class DesktopService : public PageRequestHandler {
 public:
  // `desktop` must outlive the service.
  explicit DesktopService(Desktop& desktop) : desktop_(desktop) {}

  void OnPageRequest(const std::string& name, const ValueTree& arguments, Reply reply) override;

 private:
  Desktop& desktop_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CHANNEL_DESKTOP_SERVICE_H_
