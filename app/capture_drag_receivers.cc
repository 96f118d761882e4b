#include "app/capture_drag_receivers.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/capture_drag_page_calls.h"
#include "common/secure_wipe.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/stored_file_copy.h"
#include "host/app_handler.h"
#include "platform/gtk/gtk_drag_source.h"
#include "platform/gtk/gtk_screen_capture.h"
#include "platform/webkit/webkit_drop_files.h"
#include "windows/capture_session.h"
#include "windows/drag_in.h"
#include "windows/drag_out.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kBeforeCapture = "onAppBeforeCaptureScreen();";
constexpr StoredLiteral kCaptureComplete = "onAppCaptureScreenComplete();";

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

// The capture's callbacks, in the main browser's main frame.
class MainPageCapture : public CapturePage {
 public:
  explicit MainPageCapture(AppHandler& handler) : handler_(handler) {}
  void BeforeCapture() override { handler_.RunInMainFrame(DecodeLiteral(kBeforeCapture)); }
  void CaptureResult(const std::string& mode, std::uint64_t width, std::uint64_t height,
                     const std::string& base64) override {
    handler_.RunInMainFrame(CaptureResultScript(mode, width, height, base64));
  }
  void CaptureComplete() override { handler_.RunInMainFrame(DecodeLiteral(kCaptureComplete)); }
  void CapturePrevented(const std::string& mode) override {
    handler_.RunInMainFrame(PreventCaptureScript(mode));
  }

 private:
  AppHandler& handler_;
};

// Lives until the program ends; its end removes the drag's private folder.
// The GTK objects are left to the process's end.
struct CaptureAndDragServices {
  explicit CaptureAndDragServices(AppHandler& handler) : page(handler) {
    if (handler.desktop() == nullptr) return;
    capture.emplace(*screen, *handler.desktop(), page, [&handler]() -> Window* {
      BrowserView* main = handler.GetMainBrowser();
      return main != nullptr ? &main->GetWindow() : nullptr;
    });
  }

  GtkDragSource* drag_source = new GtkDragSource;
  WebKitDropFiles* drops = new WebKitDropFiles;
  CoreAttachmentFiles attachment_files;
  DragOut drag_out{attachment_files, *drag_source, g_get_user_runtime_dir()};
  GtkScreenCapture* screen = new GtkScreenCapture;
  MainPageCapture page;
  std::optional<CaptureSession> capture;  // none without a desktop
};

CaptureAndDragServices* services = nullptr;

const std::string& Text(const ValueTree& arguments, std::size_t index) {
  return arguments[index].get_ref<const std::string&>();
}

}  // namespace

void WireCaptureAndDragReceivers(AppHandler& handler) {
  static CaptureAndDragServices made(handler);
  services = &made;
  MessageDispatcher& rows = handler.message_dispatcher();
  rows.Register("BeginDrag", [](const PageMessage& message) {
    const ValueTree& a = message.arguments;
    services->drag_out.Begin(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3));
    return true;
  });
  rows.Register("GetDropFiles", [](const PageMessage& message) {
    const ValueTree& a = message.arguments;
    message.sender.RunScript(DropFilesScript(
        AnswerDropFiles(*services->drops, a[0].get<int>(), a[1].get<int>(), Text(a, 2))));
    return true;
  });
  rows.Register("CaptureScreen", [](const PageMessage& message) {
    if (!services->capture) return false;
    const ValueTree& a = message.arguments;
    services->capture->Start(Text(a, 0), a[1].get<bool>(), a[2].get<bool>(), a[3].get<bool>());
    return true;
  });
}

bool PreventCaptureForKeyboardInput() {
  if (services == nullptr || !services->capture) return false;
  services->capture->PreventCapture(true);
  return true;
}

}  // namespace quorvane
