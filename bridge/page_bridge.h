// Installs the App_* functions on one page context.
//
// Called by the web-process extension for every document the UI process has
// judged to be the program's own. Each call creates a fresh handler with its
// own AppCore, kept alive by the context and released with it.
#ifndef VELMORA_BRIDGE_PAGE_BRIDGE_H_
#define VELMORA_BRIDGE_PAGE_BRIDGE_H_

#include <atomic>
#include <memory>

#include "platform/desktop.h"
#include "platform/message_sink.h"

typedef struct _JSCContext JSCContext;

namespace quorvane {

// `desktop` reaches the display through the UI process; null gives the
// input and clipboard functions their failure values. `online` is the page's
// online switch (null: offline).
void InstallPageBridge(JSCContext* context, std::shared_ptr<MessageSink> sink,
                       std::shared_ptr<Desktop> desktop = nullptr,
                       std::shared_ptr<const std::atomic<bool>> online = nullptr);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_PAGE_BRIDGE_H_
