#include "app/capture_drag_receivers.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/capture_drag_page_calls.h"
#include "common/secure_wipe.h"
#include "common/text_conversion.h"
#include "core/stored_file_copy.h"
#include "host/app_handler.h"
#include "platform/gtk/gtk_drag_source.h"
#include "platform/webkit/webkit_drop_files.h"
#include "windows/drag_in.h"
#include "windows/drag_out.h"

namespace quorvane {
namespace {

class CoreAttachmentFiles : public AttachmentFiles {
 public:
  bool WriteStoredFile(const std::string& database_path, const std::string& cipher_text,
                       const std::string& guid, int fd) override {
    std::u16string cipher = Utf8ToWide(cipher_text);
    const bool ok = CopyStoredFileToDescriptor(database_path, cipher, guid, fd);
    SecureWipe(cipher);
    return ok;
  }
};

// Lives until the program ends; its end removes the drag's private folder.
// The GTK objects are left to the process's end.
struct CaptureAndDragServices {
  GtkDragSource* drag_source = new GtkDragSource;
  WebKitDropFiles* drops = new WebKitDropFiles;
  CoreAttachmentFiles attachment_files;
  DragOut drag_out{attachment_files, *drag_source, g_get_user_runtime_dir()};
};

const std::string& Text(const ValueTree& arguments, std::size_t index) {
  return arguments[index].get_ref<const std::string&>();
}

}  // namespace

void WireCaptureAndDragReceivers(AppHandler& handler) {
  static CaptureAndDragServices services;
  MessageDispatcher& rows = handler.message_dispatcher();
  rows.Register("BeginDrag", [](const PageMessage& message) {
    const ValueTree& a = message.arguments;
    services.drag_out.Begin(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3));
    return true;
  });
  rows.Register("GetDropFiles", [](const PageMessage& message) {
    const ValueTree& a = message.arguments;
    message.sender.RunScript(DropFilesScript(
        AnswerDropFiles(*services.drops, a[0].get<int>(), a[1].get<int>(), Text(a, 2))));
    return true;
  });
}

}  // namespace quorvane
