// Entry of libvelmora-page.so, which WebKit's web process loads: gives the
// program's documents their App_* functions.
#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include <atomic>
#include <memory>
#include <utility>

#include "bridge/page_bridge.h"
#include "common/exe_folder.h"
#include "host/document_trust.h"
#include "platform/channel/remote_desktop.h"
#include "platform/webkit/extension/page_extension.h"
#include "platform/webkit/jsc/jsc_functions.h"

// WebKit's web process finds this entry by its unmangled name in the loaded library, so it is
// declared with C linkage and exported before its definition.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data);

void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                    const GVariant* user_data) {
  using namespace quorvane;
  PageExtensionHooks hooks;
  // An empty folder leaves whatever exe folder is already set in place.
  hooks.set_exe_folder = [](const std::string& folder) {
    // Inside the web process /proc/self/exe is WebKit's, not ours.
    if (!folder.empty()) SetExeFolder(folder);
  };
  hooks.is_program_document = [](const DocumentFacts& facts, const std::string& folder) {
    return IsProgramDocument(facts, folder);
  };
  // Runs for each program document's script context: the page functions are built over the message
  // sink, a RemoteDesktop wrapping the page channel and the shared online flag, then defined in
  // that context under their names.
  hooks.install = [](JSCContext* context, std::shared_ptr<MessageSink> sink,
                     std::shared_ptr<PageChannel> channel,
                     std::shared_ptr<const std::atomic<bool>> online) {
    PageFunctions functions = NewPageFunctions(
        std::move(sink), std::make_shared<RemoteDesktop>(std::move(channel)), std::move(online));
    DefineScriptFunctions(context, functions.names, std::move(functions.target));
  };
  // WebKit hands over a const GVariant while StartPageExtension takes a mutable one; the hooks are
  // moved in, so they must be complete before this call.
  StartPageExtension(extension, const_cast<GVariant*>(user_data), std::move(hooks));
}
