// The web-process side: the glue between WebKit's web process and the
// program. It learns from the UI process which pages are the program's own
// and whether the network is allowed, installs the page functions in the
// program's documents, refuses requests while offline, and carries the
// page's forwarded calls to the UI process.
#ifndef VELMORA_PLATFORM_WEBKIT_EXTENSION_PAGE_EXTENSION_H_
#define VELMORA_PLATFORM_WEBKIT_EXTENSION_PAGE_EXTENSION_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/document_facts.h"
#include "platform/message_sink.h"
#include "platform/page_channel.h"

typedef struct _WebKitWebExtension WebKitWebExtension;
typedef struct _GVariant GVariant;
typedef struct _JSCContext JSCContext;

namespace quorvane {

struct PageExtensionHooks {
  // Called once with the program folder the UI process handed over.
  std::function<void(const std::string& exe_folder)> set_exe_folder;
  // Whether one document is the program's, from what the web process knows
  // of it, and the program folder.
  std::function<bool(const DocumentFacts& facts, const std::string& folder)> is_program_document;
  // Installs the page functions on a document's script context. `channel`
  // is the page's private channel to the UI process (requests fail until
  // the UI process has handed it over); `online` the page's online switch,
  // which any thread may read.
  std::function<void(JSCContext* context, std::shared_ptr<MessageSink> sink, std::shared_ptr<PageChannel> channel,
                     std::shared_ptr<const std::atomic<bool>> online)>
      install;
};

void StartPageExtension(WebKitWebExtension* extension, GVariant* user_data, PageExtensionHooks hooks);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_EXTENSION_PAGE_EXTENSION_H_
