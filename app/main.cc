// The velmora program: checks its start page, opens the main window on it and
// runs until the page closes the program.
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "app/capture_drag_receivers.h"
#include "app/message_receivers.h"
#include "common/exe_folder.h"
#include "common/startup_tick.h"
#include "common/text_file_loader.h"
#include "host/app_handler.h"
#include "host/command_line.h"
#include "host/gamepad_watch.h"
#include "host/main_window_events.h"
#include "host/raw_input.h"
#include "host/start_page.h"
#include "platform/channel/desktop_service.h"
#include "platform/gtk/glib_clock.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_message_boxes.h"
#include "platform/gtk/gtk_run_loop.h"
#include "platform/gtk/icon_pixbuf.h"
#include "platform/gtk/sdl_gamepads.h"
#include "platform/gtk/system_events.h"
#include "platform/webkit/webkit_browser_host.h"

namespace {

// A variable set in the environment for one step of the start only, unless
// the user chose a value: the processes the program starts later inherit the
// environment as it was.
class StartupVariable {
 public:
  StartupVariable(const char* name, const char* value)
      : name_(name), chosen_(g_getenv(name) != nullptr) {
    if (!chosen_) g_setenv(name_, value, /*overwrite=*/FALSE);
  }
  StartupVariable(const StartupVariable&) = delete;
  StartupVariable& operator=(const StartupVariable&) = delete;
  ~StartupVariable() {
    if (!chosen_) g_unsetenv(name_);
  }

 private:
  const char* name_;
  bool chosen_;
};

// Why the program stops, for whoever started it.
void SayWhyItStops(const char* reason) { std::fprintf(stderr, "velmora: %s\n", reason); }

void SayNoDisplay() {
  const char* display = g_getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    SayWhyItStops(
        "no X display to open: DISPLAY is not set. Start it in an X session (under Wayland with "
        "GDK_BACKEND=x11), or without a screen under xvfb-run.");
    return;
  }
  std::fprintf(stderr, "velmora: the X display \"%s\" cannot be opened.\n", display);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane;
  // The start tick was taken when the program was loaded; naming it here
  // keeps it in the program for what counts from the start.
  (void)StartupTick();
  // Exit codes: 0 after a normal run or after the start-page message, 1 when
  // the display or the web context cannot start.
  // GTK's windows go without OpenGL: with it, GTK gives every window its GL
  // visual, and on an X server without a compositor the dialogs and menus
  // opened over the web view then show black where their contents belong.
  // GTK reads the setting while it starts.
  bool started;
  {
    StartupVariable no_gl("GDK_GL", "disable");
    started = gtk_init_check(&argc, &argv);
  }
  if (!started) {
    SayNoDisplay();
    return 1;
  }

  const std::string folder = GetExeFolder();
  GtkMessageBoxes message_boxes;
  if (!CheckStartPageFile(folder)) {
    message_boxes.Show(nullptr, StartupFailureText(), kStartupFailureCaption, kMessageBoxOk);
    return 0;
  }
  const ShowState show_state = ParseInitialShowState(argc, argv);

  GtkRunLoop run_loop;
  GlibClock clock;
  // The display's services, for the window commands and, over their
  // channels, for the pages.
  std::unique_ptr<GtkDesktop> desktop = GtkDesktop::Create();
  HostEnvironment environment;
  environment.exe_folder = folder;
  environment.load_text = [](const std::string& path, std::u16string* text) {
    return static_cast<int>(LoadTextFromFileOrArchive(path, text));
  };
  environment.desktop = desktop.get();
  environment.clock = &clock;
  if (desktop) {
    environment.other_program_covers_primary = [&desktop] {
      return desktop->IsOtherProgramCoveringPrimary();
    };
  }
  environment.decode_icon = [](const std::string& text) -> std::optional<IconPixels> {
    GdkPixbuf* pixbuf = IconFromIcoBase64(text, 16, 16);
    if (pixbuf == nullptr) return std::nullopt;
    IconPixels icon = PixbufToIconPixels(pixbuf);
    g_object_unref(pixbuf);
    return icon;
  };
  AppHandler handler(environment, message_boxes, run_loop);
  WireMessageReceivers(handler);

  // Keyboard and mouse anywhere on the desktop, monitors and sleep.
  if (X11RawKeyWatcher* watcher = desktop ? desktop->key_watcher() : nullptr) {
    watcher->AddListener(
        [&handler](unsigned, bool) { OnRawKeyboard(handler, PreventCaptureForKeyboardInput); });
    watcher->AddPointerListener([&handler] { OnRawMouse(handler); });
  }
  SystemEvents system_events([&handler] { OnDisplayChanged(handler); },
                             [&handler] { OnSuspend(handler); });
  std::unique_ptr<SdlGamepads> gamepads = SdlGamepads::Create();
  std::unique_ptr<GamepadWatch> gamepad_watch;
  if (gamepads) gamepad_watch = std::make_unique<GamepadWatch>(handler, *gamepads);

  std::unique_ptr<DesktopService> desktop_service;
  if (desktop) desktop_service = std::make_unique<DesktopService>(*desktop);

  WebKitHostOptions options;
  options.exe_folder = folder;
  options.extension_folder = folder;
  options.data_folder = folder + "cef/";
  options.page_requests = desktop_service.get();
  std::unique_ptr<WebKitBrowserHost> browsers;
  {
    // WebKit decides once, while it makes its first settings, whether it may
    // draw with GL, by asking GTK for a GL context; with GL off (above) GTK
    // refuses, and WebKit prints a warning on every start. Told that
    // compositing is off, it draws the same way without asking.
    StartupVariable no_compositing("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    browsers = WebKitBrowserHost::Create(options, BrowserSettings{}, handler);
  }
  if (!browsers) {
    SayWhyItStops("the web engine could not start.");
    return 1;
  }

  gchar* start_uri = g_filename_to_uri((folder + StartPageFileName()).c_str(), nullptr, nullptr);
  if (start_uri == nullptr) {
    SayWhyItStops("the start page's path cannot be made into an address.");
    return 1;
  }
  browsers->CreateMainView(start_uri, show_state);
  g_free(start_uri);

  run_loop.Run();
  return 0;
}
