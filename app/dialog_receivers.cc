#include "app/dialog_receivers.h"

#include <memory>
#include <string>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "common/exe_folder.h"
#include "common/text_conversion.h"
#include "host/app_handler.h"
#include "host/host_messages.h"
#include "host/page_call.h"
#include "platform/gtk/gio_shell_opener.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_message_boxes.h"
#include "platform/gtk/gtk_popup_menus.h"
#include "platform/gtk/gtk_tray_icon.h"
#include "host/window_commands.h"
#include "windows/file_picker_commands.h"
#include "windows/menu_commands.h"
#include "windows/message_box_commands.h"
#include "windows/shell_open_commands.h"
#include "windows/tray_commands.h"

namespace quorvane {
namespace {

// The flags and the main window, kept by the application handler.
class HandlerDialogHost : public MessageBoxHost {
 public:
  explicit HandlerDialogHost(AppHandler& handler) : handler_(handler) {}

  Window* MainWindow() override {
    BrowserView* main = handler_.GetMainBrowser();
    return main == nullptr ? nullptr : &main->GetWindow();
  }
  void SetWatchdogArmed(bool armed) override { handler_.set_watchdog_armed(armed); }
  void SetModalBoxOpen(bool open) override { handler_.main_window_state().modal_open = open; }
  bool ModalBoxOpen() const override { return handler_.main_window_state().modal_open; }
  void SetPasswordLock(bool locked) override { handler_.main_window_state().keep_minimized = locked; }
  bool TrayIconExists() const override { return handler_.tray_icon_exists(); }
  void SetTrayIconExists(bool exists) override { handler_.set_tray_icon_exists(exists); }
  void SetTrayMenuOpen(bool open) override { handler_.set_tray_menu_open(open); }
  bool TrayMenuOpen() const override { return handler_.tray_menu_open(); }
  void AnswerMainPage(const PageAnswer& answer) override {
    handler_.RunInMainFrame(PageCall::ScriptOf(answer.function, answer.arguments));
  }

 private:
  AppHandler& handler_;
};

// Everything the rows share; lives as long as the program.
struct DialogReceivers {
  explicit DialogReceivers(AppHandler& handler)
      : host(handler),
        counts(host),
        tray_icon(GetExeFolder() + "velmora-tray.png"),
        boxes(counts, message_boxes, dialogs),
        pickers(counts, dialogs),
        shell(opener),
        menus(host, popup_menus),
        tray(host, tray_icon) {}

  HandlerDialogHost host;
  ModalCounts counts;
  GtkMessageBoxes message_boxes;
  GtkDialogs dialogs;
  GioShellOpener opener;
  GtkPopupMenus popup_menus;
  GtkTrayIcon tray_icon;
  MessageBoxCommands boxes;
  FilePickerCommands pickers;
  ShellOpenCommands shell;
  MenuCommands menus;
  TrayCommands tray;
};

struct ContextMenuRequest {
  AppHandler* handler;
  DialogReceivers* receivers;
  int view_id;
  int x;
  int y;
};

BrowserView* FindView(AppHandler& handler, int view_id) {
  for (BrowserView* view : handler.browsers()) {
    if (view->Id() == view_id) return view;
  }
  return nullptr;
}

AnswerToSender AnswerTo(AppHandler& handler, BrowserView& view) {
  AppHandler* owner = &handler;
  const int view_id = view.Id();
  return [owner, view_id](const PageAnswer& answer) {
    if (BrowserView* target = FindView(*owner, view_id)) {
      target->RunScript(PageCall::ScriptOf(answer.function, answer.arguments));
    }
  };
}

// The menu runs a loop of its own: it starts once the browser's signal that
// asked for it has returned.
gboolean ShowContextMenu(gpointer data) {
  std::unique_ptr<ContextMenuRequest> request(static_cast<ContextMenuRequest*>(data));
  if (BrowserView* view = FindView(*request->handler, request->view_id)) {
    request->receivers->menus.ShowShortcutMenu(&view->GetWindow(), request->x, request->y,
                                               AnswerTo(*request->handler, *view));
  }
  return G_SOURCE_REMOVE;
}

// The sender may close while its box runs its loop: the answer goes to it
// only if it is still there.
AnswerToSender AnswerTo(const PageMessage& message) { return AnswerTo(message.handler, message.sender); }

const std::string& Text(const PageMessage& message, std::size_t index) {
  return message.arguments[index].get_ref<const std::string&>();
}
int Int(const PageMessage& message, std::size_t index) { return message.arguments[index].get<int>(); }
bool Bool(const PageMessage& message, std::size_t index) { return message.arguments[index].get<bool>(); }

}  // namespace

void WireDialogReceivers(AppHandler& handler) {
  static DialogReceivers* const receivers = new DialogReceivers(handler);
  DialogReceivers& r = *receivers;
  MessageDispatcher& table = handler.message_dispatcher();

  table.Register("Msg", [&r](const PageMessage& m) {
    r.boxes.Msg(&m.sender.GetWindow(), Text(m, 0), Text(m, 1));
    return true;
  });
  table.Register("MessageBox", [&r](const PageMessage& m) {
    r.boxes.MessageBox(&m.sender.GetWindow(), Text(m, 0), Text(m, 1), Int(m, 2), Text(m, 3),
                       AnswerTo(m));
    return true;
  });
  table.Register("MessageBoxPassword", [&r](const PageMessage& m) {
    r.boxes.MessageBox(nullptr, Text(m, 0), Text(m, 1), Int(m, 2), Text(m, 3), AnswerTo(m));
    return true;
  });
  table.Register("ShowPasswordDialog", [&r](const PageMessage& m) {
    r.boxes.ShowPasswordDialog(Utf8ToWide(Text(m, 0)),
                               {Text(m, 1), Text(m, 2), Text(m, 3), Text(m, 4)}, AnswerTo(m));
    return true;
  });
  table.Register("FileSelect", [&r](const PageMessage& m) {
    r.pickers.FileSelect({Bool(m, 0), Text(m, 1), Text(m, 2), Text(m, 3), Text(m, 4), Int(m, 5),
                          Text(m, 6)},
                         AnswerTo(m));
    return true;
  });
  table.Register("FolderSelect", [&r](const PageMessage& m) {
    r.pickers.FolderSelect(Text(m, 0), Text(m, 1), AnswerTo(m));
    return true;
  });
  table.Register("OpenURL", [&r](const PageMessage& m) {
    r.shell.OpenURL(Text(m, 0));
    return true;
  });
  table.Register("BrowseFile", [&r](const PageMessage& m) {
    r.shell.BrowseFile(Text(m, 0));
    return true;
  });
  table.Register("ShortcutMenu", [&r](const PageMessage& m) {
    r.menus.SetShortcutMenu(m.arguments[0]);
    return true;
  });
  table.Register("ClearShortcutMenu", [&r](const PageMessage&) {
    r.menus.ClearShortcutMenu();
    return true;
  });
  table.Register("SystemTrayContext", [&r](const PageMessage& m) {
    r.menus.SystemTrayContext(m.arguments[0]);
    return true;
  });
  handler.set_context_menu_step([&handler, &r](BrowserView& view, int x, int y) {
    g_idle_add(ShowContextMenu, new ContextMenuRequest{&handler, &r, view.Id(), x, y});
  });
  table.Register("AddSystemTray", [&r](const PageMessage& m) {
    r.tray.AddSystemTray(Text(m, 0));
    return true;
  });
  table.Register("SetSystemTrayTitle", [&r](const PageMessage& m) {
    r.tray.SetSystemTrayTitle(Text(m, 0));
    return true;
  });
  table.Register("RemoveSystemTray", [&r](const PageMessage&) {
    r.tray.RemoveSystemTray();
    return true;
  });
  // While no tray shows the icon, hiding would leave the window out of
  // reach: it is iconified instead.
  table.Register("SetWindowVisible", [&r](const PageMessage& m) {
    BrowserView* main = m.handler.GetMainBrowser();
    if (main != nullptr && !Bool(m, 0) && r.tray.HidingStrandsWindow()) {
      main->GetWindow().Iconify();
      return true;
    }
    return receivers::SetWindowVisible(m);
  });
  // Open boxes end unanswered before the program closes.
  table.Register("Close", [&r](const PageMessage& m) {
    r.boxes.EndAll();
    r.tray_icon.Remove();
    return receivers::Close(m);
  });
}

}  // namespace quorvane
