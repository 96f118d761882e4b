// Window over a GtkWindow.
#ifndef VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_
#define VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gtk/window_state_steps.h"
#include "platform/gtk/x11_window_frame.h"
#include "platform/window.h"

namespace quorvane {

class GtkTopLevelWindow : public Window {
 public:
  // Does not take a reference: the window lives as long as its owner keeps
  // it, and this object with it. `hints` are those the window was made with.
  GtkTopLevelWindow(GtkWindow* window, const WindowHints& hints);
  GtkTopLevelWindow(const GtkTopLevelWindow&) = delete;
  GtkTopLevelWindow& operator=(const GtkTopLevelWindow&) = delete;
  ~GtkTopLevelWindow() override;

  void Show() override;
  void Hide() override;
  bool IsVisible() const override;
  void PresentFocused() override;
  void Maximize() override;
  void Unmaximize() override;
  bool IsMaximized() const override;
  void Iconify() override;
  void Deiconify() override;
  bool IsIconified() const override;
  void SetFullscreen(bool fullscreen) override;
  bool IsFullscreen() const override;
  void SetOpacity(double opacity) override;
  double Opacity() const override;
  void SetTitle(const std::string& title) override;
  void Move(int x, int y) override;
  void Resize(int width, int height) override;
  ScreenRect FrameRect() const override;
  WindowSize ClientSize() const override;
  void SetFrameRect(const ScreenRect& frame) override;
  void SetHints(const WindowHints& hints) override;
  WindowHints Hints() const override { return hints_; }
  void SetSizeLimits(const WindowSizeLimits& limits) override;
  void SetIcon(const IconPixels* icon) override;
  void ShowSystemMenu(ScreenPoint at) override;
  bool GrabPointer() override;
  void ReleasePointer() override;
  bool HoldsPointer() const override { return grabbed_; }
  bool IsPointerButtonDown() const override;
  void BeginManagerDrag(WindowDragEdge edge) override;
  std::optional<ScreenRect> VisibleFrameRect() const override;
  void LowerBelowActiveWindow() override;
  void SetObserver(WindowObserver* observer) override { observer_ = observer; }
  bool HasFocus() const override;
  void SetTransientFor(Window* owner) override;
  void FocusContent() override;
  void UnfocusContent() override;
  void MoveAndReport(int x, int y, std::function<void(ScreenPoint)> placed) override;
  void ObserveEvents(WindowEvents events) override;

  GtkWindow* gtk_window() const { return window_; }

 private:
  // Decorations around the client area, physical pixels.
  struct Extents {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  Extents DecorationExtents() const;
  // Where the window is on the screen; nullopt while it is not shown.
  std::optional<WindowPlace> ShownPlace() const;
  // The largest client size the window may take, logical pixels: what the
  // screens can show (the bounding box of every monitor), within GDK's limit.
  WindowSize LargestClientSize() const;
  int Scale() const;
  bool HasState(GdkWindowState state) const;
  static gboolean OnGrabKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean PollGrab(gpointer self);
  // The owner may destroy the GtkWindow before this object: what refers to
  // it goes then.
  static void OnWindowDestroyed(GtkWidget*, gpointer self);
  void ForgetWindow();
  static gboolean OnConfigure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void OnScaleFactor(GObject*, GParamSpec*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  // False for a press already seen; remembers it otherwise.
  bool FirstSightOf(const GdkEventKey& event);
  static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnMoveConfigured(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean OnMoveTimeout(gpointer self);
  void DisconnectEvents();
  void ReportMoves();

  GtkWindow* window_;
  gulong destroy_handler_ = 0;
  WindowObserver* observer_ = nullptr;
  // State changes the program asked for and the window manager has not yet
  // carried out; the matching change is reported as the program's.
  AskedWindowState asked_;
  WindowHints hints_;
  GtkWidget* system_menu_ = nullptr;
  // The pointer grab: polled for the buttons, ended by a release, Escape or
  // its deadline.
  bool grabbed_ = false;
  bool grab_saw_button_ = false;
  guint grab_poll_ = 0;
  gint64 grab_deadline_ = 0;
  gulong grab_key_handler_ = 0;
  gulong grab_broken_handler_ = 0;
  // Input observers.
  WindowEvents events_;
  gulong event_handlers_[2] = {0, 0};
  // The key presses last reported, by server time and key: WebKit hands a
  // press its page left unhandled to the window a second time.
  struct KeyPressSeen {
    guint32 time = 0;
    guint16 keycode = 0;
  };
  std::array<KeyPressSeen, 8> presses_seen_{};
  std::size_t next_press_seen_ = 0;
  // Moves waiting for the window manager: reported at the next configure or
  // after a short while, whichever comes first.
  std::vector<std::function<void(ScreenPoint)>> pending_moves_;
  gulong configure_handler_ = 0;
  guint move_timeout_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_
