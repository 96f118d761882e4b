/*
 * Wraps a GtkWindow as the program's top-level window. Physical pixel values are divided by the
 * widget's scale factor on the way into GTK and multiplied back on the way out. Signals go to an
 * observer, and key presses and activation changes go to the WindowEvents callbacks. A pointer
 * grab is watched by a polling timer and ends on button release, timeout, Escape or a broken grab.
 * MoveAndReport queues callbacks that the next configure event or a timeout answers. The destroy
 * signal and the destructor both pass through ForgetWindow, which tears down the grab, the
 * handlers, the queued moves and the menu, so nothing keeps acting on a dead widget.
 */
#include "platform/gtk/gtk_top_level_window.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

#include "platform/gtk/window_state_steps.h"
#include "platform/gtk/x11_window_frame.h"
#include "platform/gtk/x11_window_state.h"
#include "platform/window_extent.h"

namespace quorvane {
namespace {

// While a grab lasts, the button state is sampled every 30 ms, because GTK sends no event when a
// button is released outside this program's windows.
constexpr guint kGrabPollMs = 30;
// A move the window manager leaves as it is sends no configure.
constexpr guint kMoveReportTimeoutMs = 300;
// Ten seconds in microseconds, the unit g_get_monotonic_time uses; a grab that sees no release
// ends at this deadline.
constexpr gint64 kGrabTimeoutUs = 10 * G_USEC_PER_SEC;

// Mask of buttons 1 to 5; any bit set in a device's modifier state means some button is held.
constexpr GdkModifierType kAnyButton = static_cast<GdkModifierType>(
    GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK);

std::int64_t ToLogical(std::int64_t physical, int scale) {
  return std::llround(static_cast<double>(physical) / scale);
}

}  // namespace

// The destroy handler id doubles as the "widget alive" flag that the destructor and ObserveEvents
// test. The other handlers are removed together by their user data.
GtkTopLevelWindow::GtkTopLevelWindow(GtkWindow* window, const WindowHints& hints)
    : window_(window), hints_(hints) {
  destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(OnWindowDestroyed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(OnScaleFactor), this);
}

// Only a live widget is touched: after the destroy signal, OnWindowDestroyed has already zeroed
// the id and forgotten the window.
GtkTopLevelWindow::~GtkTopLevelWindow() {
  if (destroy_handler_ != 0) {
    g_signal_handlers_disconnect_by_data(window_, this);
    ForgetWindow();
  }
}

// Runs while the widget is being destroyed; zeroing the id first keeps the destructor from
// disconnecting handlers on a widget that is gone.
void GtkTopLevelWindow::OnWindowDestroyed(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  window->destroy_handler_ = 0;
  window->ForgetWindow();
}

// Queued move callbacks are dropped without being called, and the pending timeout is removed, so
// neither fires into a freed object.
void GtkTopLevelWindow::ForgetWindow() {
  observer_ = nullptr;
  ReleasePointer();
  DisconnectEvents();
  pending_moves_.clear();
  if (move_timeout_ != 0) g_source_remove(move_timeout_);
  move_timeout_ = 0;
  if (configure_handler_ != 0) g_signal_handler_disconnect(window_, configure_handler_);
  configure_handler_ = 0;
  if (system_menu_ != nullptr) gtk_widget_destroy(system_menu_);
  system_menu_ = nullptr;
}

void GtkTopLevelWindow::Show() { gtk_widget_show(GTK_WIDGET(window_)); }

void GtkTopLevelWindow::Hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

bool GtkTopLevelWindow::IsVisible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

// Deiconifies before presenting, because presenting an iconified window might not restore it. The
// GdkWindow focus call then asks for keyboard focus explicitly.
void GtkTopLevelWindow::PresentFocused() {
  Deiconify();
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)))
    gdk_window_focus(gdk, GDK_CURRENT_TIME);
}

void GtkTopLevelWindow::Maximize() {
  // asked_ records only a change this program requested, so OnWindowState can tell program-made
  // steps from those the user or window manager made. Asking for an existing state records
  // nothing.
  if (!IsMaximized()) asked_.maximized = true;
  gtk_window_maximize(window_);
  // Showing after maximizing lets a hidden window appear already maximized.
  gtk_widget_show(GTK_WIDGET(window_));
}

void GtkTopLevelWindow::Unmaximize() {
  if (IsMaximized()) asked_.maximized = false;
  gtk_window_unmaximize(window_);
}

bool GtkTopLevelWindow::IsMaximized() const { return gtk_window_is_maximized(window_); }

void GtkTopLevelWindow::Iconify() {
  if (!IsIconified()) asked_.iconified = true;
  gtk_window_iconify(window_);
}

void GtkTopLevelWindow::Deiconify() {
  if (IsIconified()) asked_.iconified = false;
  gtk_window_deiconify(window_);
}

// True only when a GdkWindow exists and any bit of state is set; an unrealized window reports no
// state.
bool GtkTopLevelWindow::HasState(GdkWindowState state) const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

bool GtkTopLevelWindow::IsIconified() const { return HasState(GDK_WINDOW_STATE_ICONIFIED); }

void GtkTopLevelWindow::SetFullscreen(bool fullscreen) {
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

bool GtkTopLevelWindow::IsFullscreen() const { return HasState(GDK_WINDOW_STATE_FULLSCREEN); }

void GtkTopLevelWindow::SetOpacity(double opacity) {
  gtk_widget_set_opacity(GTK_WIDGET(window_), opacity);
}

double GtkTopLevelWindow::Opacity() const { return gtk_widget_get_opacity(GTK_WIDGET(window_)); }

void GtkTopLevelWindow::SetTitle(const std::string& title) {
  // GTK wants valid UTF-8; a page title always is, but be safe.
  if (g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr)) {
    gtk_window_set_title(window_, title.c_str());
  }
}

int GtkTopLevelWindow::Scale() const {
  // The clamp keeps every ToLogical division valid even if GTK reports 0.
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

void GtkTopLevelWindow::Move(int x, int y) {
  // With the default north-west gravity this places the frame's corner.
  gtk_window_move(window_, ToolkitPosition(ToLogical(x, Scale())),
                  ToolkitPosition(ToLogical(y, Scale())));
}

void GtkTopLevelWindow::Resize(int width, int height) {
  const WindowSize largest = LargestClientSize();
  gtk_window_resize(window_, ToolkitSize(ToLogical(width, Scale()), largest.width),
                    ToolkitSize(ToLogical(height, Scale()), largest.height));
}

// Builds the union of all monitor rectangles; the first one with nonzero size seeds it. Monitors
// 1920x1080 at (0,0) and 1280x1024 at (1920,0) give 3200x1080, which LargestClientExtent then
// turns into the size limit.
WindowSize GtkTopLevelWindow::LargestClientSize() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkRectangle screens{0, 0, 0, 0};
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) continue;
    GdkRectangle bounds;
    gdk_monitor_get_geometry(monitor, &bounds);
    if (screens.width == 0 || screens.height == 0) {
      screens = bounds;
    } else {
      gdk_rectangle_union(&screens, &bounds, &screens);
    }
  }
  return WindowSize{static_cast<std::int32_t>(LargestClientExtent(screens.width)),
                    static_cast<std::int32_t>(LargestClientExtent(screens.height))};
}

std::optional<WindowPlace> GtkTopLevelWindow::ShownPlace() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // A hidden or unrealized window has no place on screen, so callers fall back to GTK's own
  // position and size.
  if (gdk == nullptr || !gdk_window_is_visible(gdk)) return std::nullopt;
  return ReadWindowPlace(gdk);
}

GtkTopLevelWindow::Extents GtkTopLevelWindow::DecorationExtents() const {
  std::optional<WindowPlace> place = ShownPlace();
  if (!place) return {};
  // Frame minus client on each side, clamped at zero so a client reported outside its frame never
  // gives negative decorations.
  return Extents{std::max(0, place->client.left - place->frame.left),
                 std::max(0, place->client.top - place->frame.top),
                 std::max(0, place->frame.right - place->client.right),
                 std::max(0, place->frame.bottom - place->client.bottom)};
}

ScreenRect GtkTopLevelWindow::FrameRect() const {
  if (std::optional<WindowPlace> place = ShownPlace()) return place->frame;
  // Not on screen: where it will be shown.
  const int scale = Scale();
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  // GTK's logical position and size scaled back to physical. At scale 2, position (10, 20) and
  // size 400x300 give {20, 40, 820, 640}. Decorations are not included here.
  return ScreenRect{x * scale, y * scale, (x + width) * scale, (y + height) * scale};
}

WindowSize GtkTopLevelWindow::ClientSize() const {
  if (std::optional<WindowPlace> place = ShownPlace()) {
    return WindowSize{static_cast<std::int32_t>(place->client.width()),
                      static_cast<std::int32_t>(place->client.height())};
  }
  const int scale = Scale();
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return WindowSize{width * scale, height * scale};
}

// The toolkit moves by the frame corner but resizes the client, so the decorations come off the
// width and height. A frame 800 wide with 4-pixel side borders at scale 2 asks for (800-8)/2 = 396
// logical.
void GtkTopLevelWindow::SetFrameRect(const ScreenRect& frame) {
  const int scale = Scale();
  const Extents extents = DecorationExtents();
  const WindowSize largest = LargestClientSize();
  const std::int64_t width = ToLogical(frame.width() - extents.left - extents.right, scale);
  const std::int64_t height = ToLogical(frame.height() - extents.top - extents.bottom, scale);
  gtk_window_move(window_, ToolkitPosition(ToLogical(frame.left, scale)),
                  ToolkitPosition(ToLogical(frame.top, scale)));
  gtk_window_resize(window_, ToolkitSize(width, largest.width),
                    ToolkitSize(height, largest.height));
}

void GtkTopLevelWindow::SetHints(const WindowHints& hints) {
  hints_ = hints;
  gtk_window_set_decorated(window_, hints.decorated);
  // Not gtk_window_set_resizable: a window GTK may not resize shrinks to its
  // content's request. The window manager is asked not to offer resizing.
  gtk_widget_realize(GTK_WIDGET(window_));
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) {
    // In GDK, GDK_FUNC_ALL combined with other bits means all functions except those bits, so a
    // non-resizable window offers everything but resizing.
    gdk_window_set_functions(gdk, hints.resizable
                                      ? GDK_FUNC_ALL
                                      : static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_RESIZE));
  }
  gtk_window_set_keep_above(window_, hints.keep_above);
  gtk_window_set_skip_taskbar_hint(window_, hints.skip_taskbar);
  // Both the taskbar hint and the pager hint follow skip_taskbar.
  gtk_window_set_skip_pager_hint(window_, hints.skip_taskbar);
  gtk_window_set_accept_focus(window_, hints.accept_focus);
  gtk_window_set_focus_on_map(window_, hints.accept_focus);
  // An empty input shape lets clicks fall through to whatever lies below; passing nullptr restores
  // the default shape covering the whole window.
  if (hints.input_passes_through) {
    cairo_region_t* empty = cairo_region_create();
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), empty);
    cairo_region_destroy(empty);
  } else {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
  }
}

void GtkTopLevelWindow::SetSizeLimits(const WindowSizeLimits& limits) {
  // The toolkit limits the client size: take the decorations off. No limit
  // goes beyond the largest size, or the window manager would make the
  // window larger than the screens to meet it.
  const int scale = Scale();
  const Extents extents = DecorationExtents();
  const WindowSize largest = LargestClientSize();
  auto width = [&](std::int32_t frame_width) {
    return ToolkitSize(ToLogical(std::int64_t{frame_width} - extents.left - extents.right, scale),
                       largest.width);
  };
  auto height = [&](std::int32_t frame_height) {
    return ToolkitSize(ToLogical(std::int64_t{frame_height} - extents.top - extents.bottom, scale),
                       largest.height);
  };
  // Zero-initialized, so with no minimum the maximum is clamped against 0. An unset limit is left
  // out of the mask, and GTK ignores it.
  GdkGeometry geometry{};
  int mask = 0;
  if (limits.min) {
    geometry.min_width = width(limits.min->width);
    geometry.min_height = height(limits.min->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (limits.max) {
    // The maximum never falls below the minimum, e.g. a minimum of 300 and a maximum of 200 give a
    // maximum of 300.
    geometry.max_width = std::max(geometry.min_width, width(limits.max->width));
    geometry.max_height = std::max(geometry.min_height, height(limits.max->height));
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void GtkTopLevelWindow::SetIcon(const IconPixels* icon) {
  // Bytes per row of tightly packed RGBA, e.g. 64 for width 16; a null icon or non-positive width
  // gives 0.
  const size_t row = icon != nullptr && icon->width > 0 ? static_cast<size_t>(icon->width) * 4 : 0;
  // Any mismatch clears the icon: a 16x16 icon needs exactly 64*16 = 1024 bytes.
  if (icon == nullptr || row == 0 || icon->height <= 0 ||
      icon->rgba.size() != row * static_cast<size_t>(icon->height)) {
    gtk_window_set_icon(window_, nullptr);
    return;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height);
  // If the pixbuf cannot be created, the current icon stays as it is.
  if (pixbuf == nullptr) return;
  guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
  const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  // Copied row by row, because the pixbuf's rowstride can be larger than the packed row.
  for (size_t y = 0; y < static_cast<size_t>(icon->height); ++y) {
    std::copy_n(icon->rgba.data() + y * row, row, bytes + y * stride);
  }
  gtk_window_set_icon(window_, pixbuf);
  g_object_unref(pixbuf);
}

// Each call builds the menu again, so item sensitivity follows the current maximized and resizable
// state. The previous menu is destroyed first.
void GtkTopLevelWindow::ShowSystemMenu(ScreenPoint at) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return;
  if (system_menu_ != nullptr) gtk_widget_destroy(system_menu_);
  system_menu_ = gtk_menu_new();
  struct Item {
    const char* label;
    bool sensitive;
    void (*act)(GtkWindow*);
  };
  const bool maximized = IsMaximized();
  // A null label marks a separator. Each action is a captureless lambda so it can decay to a plain
  // function pointer.
  const Item items[] = {
      {"Restore", maximized, [](GtkWindow* w) { gtk_window_unmaximize(w); }},
      {"Move", !maximized,
       [](GtkWindow* w) {
         int x = 0, y = 0;
         gtk_window_get_position(w, &x, &y);
         gtk_window_begin_move_drag(w, 0, x, y, GDK_CURRENT_TIME);  // button 0: by keyboard
       }},
      {"Size", !maximized && gtk_window_get_resizable(window_),
       [](GtkWindow* w) {
         int x = 0, y = 0;
         gtk_window_get_position(w, &x, &y);
         gtk_window_begin_resize_drag(w, GDK_WINDOW_EDGE_SOUTH_EAST, 0, x, y, GDK_CURRENT_TIME);
       }},
      {"Minimize", true, [](GtkWindow* w) { gtk_window_iconify(w); }},
      {"Maximize", !maximized, [](GtkWindow* w) { gtk_window_maximize(w); }},
      {nullptr, false, nullptr},
      {"Close", true, [](GtkWindow* w) { gtk_window_close(w); }},
  };
  for (const Item& item : items) {
    if (item.label == nullptr) {
      gtk_menu_shell_append(GTK_MENU_SHELL(system_menu_), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label);
    gtk_widget_set_sensitive(entry, item.sensitive);
    // The activate handler is one captureless function shared by all items; it finds its item's
    // action in this object data and gets the GtkWindow as user data.
    g_object_set_data(G_OBJECT(entry), "velmora-act", reinterpret_cast<gpointer>(item.act));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer window) {
                       auto act = reinterpret_cast<void (*)(GtkWindow*)>(
                           g_object_get_data(G_OBJECT(menu_item), "velmora-act"));
                       act(GTK_WINDOW(window));
                     }),
                     window_);
    gtk_menu_shell_append(GTK_MENU_SHELL(system_menu_), entry);
  }
  gtk_widget_show_all(system_menu_);
  gtk_menu_attach_to_widget(GTK_MENU(system_menu_), GTK_WIDGET(window_), nullptr);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gdk, &origin_x, &origin_y);
  const int scale = Scale();
  // The physical point is made logical and relative to the window's origin. (400, 300) at scale 2
  // with origin (100, 50) gives (100, 100).
  GdkRectangle point{ToolkitPosition(ToLogical(at.x, scale) - origin_x),
                     ToolkitPosition(ToLogical(at.y, scale) - origin_y), 1, 1};
  // The menu grabs the pointer for a press that opened it; the page's
  // message has none, so it gets one made up.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // Takes its own reference because gdk_event_free releases the event's window; without it the
  // free would drop a reference this code does not own.
  trigger->button.window = GDK_WINDOW(g_object_ref(gdk));
  trigger->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(
      trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk))));
  gtk_menu_popup_at_rect(GTK_MENU(system_menu_), gdk, &point, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

// Fails on an unrealized or hidden window. Any earlier grab is released first, so its timer and
// handlers are never left behind.
bool GtkTopLevelWindow::GrabPointer() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr || !gdk_window_is_visible(gdk)) return false;
  ReleasePointer();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  if (gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr, nullptr) !=
      GDK_GRAB_SUCCESS) {
    return false;
  }
  grabbed_ = true;
  GdkModifierType mask{};
  gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), nullptr, nullptr, &mask);
  // Tells whether a button was already held at grab time. PollGrab ends the grab at the first
  // release after any button has been seen down.
  grab_saw_button_ = (mask & kAnyButton) != 0;
  grab_deadline_ = g_get_monotonic_time() + kGrabTimeoutUs;
  grab_poll_ = g_timeout_add(kGrabPollMs, &GtkTopLevelWindow::PollGrab, this);
  grab_key_handler_ = g_signal_connect(window_, "key-press-event", G_CALLBACK(OnGrabKey), this);
  grab_broken_handler_ =
      g_signal_connect(window_, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  return true;
}

void GtkTopLevelWindow::ReleasePointer() {
  if (!grabbed_) return;
  grabbed_ = false;
  if (grab_poll_ != 0) g_source_remove(grab_poll_);
  grab_poll_ = 0;
  if (grab_key_handler_ != 0) g_signal_handler_disconnect(window_, grab_key_handler_);
  if (grab_broken_handler_ != 0) g_signal_handler_disconnect(window_, grab_broken_handler_);
  grab_key_handler_ = grab_broken_handler_ = 0;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

// Ends the grab when the window is gone, the deadline has passed, or a button seen held is now up.
// Started with no button down, one poll sees the press and the next poll, seeing the release, ends
// it.
gboolean GtkTopLevelWindow::PollGrab(gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->window_));
  bool end = gdk == nullptr || g_get_monotonic_time() >= window->grab_deadline_;
  if (!end) {
    GdkModifierType mask{};
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
    gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), nullptr, nullptr, &mask);
    bool down = (mask & kAnyButton) != 0;
    end = window->grab_saw_button_ && !down;
    window->grab_saw_button_ = window->grab_saw_button_ || down;
  }
  if (!end) return G_SOURCE_CONTINUE;
  // Zeroed before ReleasePointer so that it does not g_source_remove the source that is running
  // now; returning G_SOURCE_REMOVE ends it.
  window->grab_poll_ = 0;  // this source ends by returning
  window->ReleasePointer();
  return G_SOURCE_REMOVE;
}

gboolean GtkTopLevelWindow::OnGrabKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  // Returns FALSE so the key still reaches the window's other handlers.
  if (event->keyval == GDK_KEY_Escape) static_cast<GtkTopLevelWindow*>(self)->ReleasePointer();
  return FALSE;
}

gboolean GtkTopLevelWindow::OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkTopLevelWindow*>(self)->ReleasePointer();
  return FALSE;
}

bool GtkTopLevelWindow::IsPointerButtonDown() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return false;
  GdkModifierType mask{};
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), nullptr, nullptr, &mask);
  return (mask & kAnyButton) != 0;
}

// The drag starts at the pointer's current root position and acts as though button 1 were held.
void GtkTopLevelWindow::BeginManagerDrag(WindowDragEdge edge) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(gdk);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  if (edge == WindowDragEdge::kMove) {
    gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
    return;
  }
  // Indexed by the numeric value of edge, so the entries must stay in the enum's order.
  static constexpr GdkWindowEdge kEdges[] = {
      GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH,
      GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,
      GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_EAST,
  };
  gtk_window_begin_resize_drag(window_, kEdges[static_cast<int>(edge)], 1, x, y, GDK_CURRENT_TIME);
}

std::optional<ScreenRect> GtkTopLevelWindow::VisibleFrameRect() const {
  // A client-drawn frame names its invisible shadow borders in
  // _GTK_FRAME_EXTENTS (left, right, top, bottom), in the server's pixels.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return std::nullopt;
  GdkAtom type_returned = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(gdk, gdk_atom_intern_static_string("_GTK_FRAME_EXTENTS"),
                        gdk_atom_intern_static_string("CARDINAL"), 0, 4, FALSE, &type_returned,
                        &format, &length, &data)) {
    return std::nullopt;
  }
  std::optional<ScreenRect> visible;
  // Format-32 properties come as longs.
  if (format == 32 && length == static_cast<gint>(4 * sizeof(long))) {
    const long* extents = reinterpret_cast<const long*>(data);
    ScreenRect frame = FrameRect();
    // Indices 0, 1, 2 and 3 are left, right, top and bottom. Frame {100,100,500,400} with extents
    // {10,10,5,15} gives {110,105,490,385}.
    visible = ScreenRect{
        frame.left + static_cast<int>(extents[0]), frame.top + static_cast<int>(extents[2]),
        frame.right - static_cast<int>(extents[1]), frame.bottom - static_cast<int>(extents[3])};
  }
  // Freed on both paths, including when the format does not match.
  g_free(data);
  return visible;
}

void GtkTopLevelWindow::LowerBelowActiveWindow() {
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)))
    StackBelowOtherProgramsActiveWindow(gdk);
}

bool GtkTopLevelWindow::HasFocus() const { return gtk_window_has_toplevel_focus(window_); }

gboolean GtkTopLevelWindow::OnConfigure(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (window->observer_ != nullptr) window->observer_->OnWindowConfigured();
  return FALSE;
}

gboolean GtkTopLevelWindow::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (window->observer_ != nullptr) window->observer_->OnWindowFocusChanged(true);
  return FALSE;
}

gboolean GtkTopLevelWindow::OnFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (window->observer_ != nullptr) window->observer_->OnWindowFocusChanged(false);
  return FALSE;
}

gboolean GtkTopLevelWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  constexpr int kWatched = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED;
  if ((event->changed_mask & kWatched) == 0) return FALSE;
  const int after_bits = event->new_window_state;
  // Bits that changed are flipped back to get the old state. New MAXIMIZED with changed
  // ICONIFIED|MAXIMIZED gives old ICONIFIED.
  const int before_bits = after_bits ^ event->changed_mask;
  WindowStateFlags before{(before_bits & GDK_WINDOW_STATE_ICONIFIED) != 0,
                          (before_bits & GDK_WINDOW_STATE_MAXIMIZED) != 0};
  WindowStateFlags after{(after_bits & GDK_WINDOW_STATE_ICONIFIED) != 0,
                         (after_bits & GDK_WINDOW_STATE_MAXIMIZED) != 0};
  // SplitStateChange splits the change into steps using asked_. The observer is checked before
  // each step so that one cleared by an earlier step's handler gets no more calls.
  for (const WindowStateStep& step : SplitStateChange(before, after, window->asked_)) {
    if (window->observer_ == nullptr) break;
    window->observer_->OnWindowStateChanged(step.before, step.after, step.by_program);
  }
  return FALSE;
}

void GtkTopLevelWindow::OnScaleFactor(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (window->observer_ != nullptr) window->observer_->OnWindowScaleChanged();
}

}  // namespace quorvane

namespace quorvane {

void GtkTopLevelWindow::SetTransientFor(Window* owner) {
  // An owner that is not a GtkTopLevelWindow, or the window itself, clears the transient owner.
  auto* gtk_owner = dynamic_cast<GtkTopLevelWindow*>(owner);
  gtk_window_set_transient_for(
      window_, gtk_owner != nullptr && gtk_owner != this ? gtk_owner->window_ : nullptr);
}

void GtkTopLevelWindow::FocusContent() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr || !gdk_window_is_visible(gdk)) return;
  // The child takes keyboard focus inside the window before the window itself is focused.
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_))) gtk_widget_grab_focus(child);
  if (gtk_window_get_accept_focus(window_)) {
    gdk_window_focus(gdk, GDK_CURRENT_TIME);
    return;
  }
  // The window tells the window manager it takes no keyboard input, so that
  // showing and clicking leave the focus where it is; asked outright, the
  // program sets the focus itself, which no window manager would.
  GdkDisplay* display = gdk_window_get_display(gdk);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  gdk_x11_display_error_trap_push(display);  // unmapped meanwhile
  XSetInputFocus(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk), RevertToParent, CurrentTime);
  gdk_x11_display_error_trap_pop_ignored(display);
}

void GtkTopLevelWindow::UnfocusContent() { gtk_window_set_focus(window_, nullptr); }

// A hidden window cannot get a configure event, so it reports its expected place at once.
void GtkTopLevelWindow::MoveAndReport(int x, int y, std::function<void(ScreenPoint)> placed) {
  Move(x, y);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr || !gdk_window_is_visible(gdk)) {
    ScreenRect frame = FrameRect();
    placed({frame.left, frame.top});
    return;
  }
  pending_moves_.push_back(std::move(placed));
  // Connected after the default handler, so FrameRect already sees the new place. It is connected
  // only once and stays connected, and later reports with an empty queue do nothing.
  if (configure_handler_ == 0)
    configure_handler_ =
        g_signal_connect_after(window_, "configure-event", G_CALLBACK(OnMoveConfigured), this);
  // Each new move restarts the 300 ms wait, and one report answers every queued callback.
  if (move_timeout_ != 0) g_source_remove(move_timeout_);
  move_timeout_ = g_timeout_add(kMoveReportTimeoutMs, &GtkTopLevelWindow::OnMoveTimeout, this);
}

void GtkTopLevelWindow::ReportMoves() {
  if (move_timeout_ != 0) g_source_remove(move_timeout_);
  move_timeout_ = 0;
  // Swapped into a local vector so a callback that calls MoveAndReport queues for a later report
  // instead of changing the list being iterated.
  std::vector<std::function<void(ScreenPoint)>> reports;
  reports.swap(pending_moves_);
  ScreenRect frame = FrameRect();
  for (auto& report : reports) report({frame.left, frame.top});
}

gboolean GtkTopLevelWindow::OnMoveConfigured(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkTopLevelWindow*>(self)->ReportMoves();
  return FALSE;
}

gboolean GtkTopLevelWindow::OnMoveTimeout(gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  // Cleared before ReportMoves so it does not remove this running source, which ends by returning
  // G_SOURCE_REMOVE.
  window->move_timeout_ = 0;  // this source ends by returning
  window->ReportMoves();
  return G_SOURCE_REMOVE;
}

void GtkTopLevelWindow::ObserveEvents(WindowEvents events) {
  DisconnectEvents();
  events_ = std::move(events);
  // Callbacks are stored even after destruction, but no handler is connected to a dead widget.
  if (destroy_handler_ == 0) return;
  event_handlers_[0] = g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  event_handlers_[1] =
      g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
}

void GtkTopLevelWindow::DisconnectEvents() {
  for (gulong& id : event_handlers_) {
    if (id != 0) g_signal_handler_disconnect(window_, id);
    id = 0;
  }
}

// Remembers recent presses in a ring of presses_seen_.size() slots. A press whose time and
// hardware keycode match one still in the ring is reported as already seen, and the oldest slot is
// overwritten next.
bool GtkTopLevelWindow::FirstSightOf(const GdkEventKey& event) {
  for (const KeyPressSeen& seen : presses_seen_) {
    if (seen.time == event.time && seen.keycode == event.hardware_keycode) return false;
  }
  presses_seen_[next_press_seen_] = {event.time, event.hardware_keycode};
  next_press_seen_ = (next_press_seen_ + 1) % presses_seen_.size();
  return true;
}

gboolean GtkTopLevelWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (!window->events_.key_pressed || !window->FirstSightOf(*event)) return FALSE;
  // The key itself, not the character the modifiers make of it.
  guint keyval = event->keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  guint unshifted = 0;
  // Translated with no modifiers, so Shift+a reports the keysym of a, not A. If translation fails,
  // the event's own keyval is kept.
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                          static_cast<GdkModifierType>(0), event->group, &unshifted,
                                          nullptr, nullptr, nullptr)) {
    keyval = unshifted;
  }
  KeyDown key;
  key.keysym = keyval;
  key.alt = (event->state & GDK_MOD1_MASK) != 0;
  key.control = (event->state & GDK_CONTROL_MASK) != 0;
  window->events_.key_pressed(key);
  // FALSE lets GTK go on handling the key.
  return FALSE;
}

void GtkTopLevelWindow::OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkTopLevelWindow*>(self);
  if (window->events_.activation_changed)
    window->events_.activation_changed(gtk_window_is_active(window->window_));
}

}  // namespace quorvane
