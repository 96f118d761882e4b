#include "platform/gtk/x11_raw_key_watcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>
#include <glib.h>

namespace quorvane {

struct X11RawKeyWatcherEvents {
  static gboolean Readable(gint, GIOCondition, gpointer watcher) {
    static_cast<X11RawKeyWatcher*>(watcher)->ReadEvents();
    return G_SOURCE_CONTINUE;
  }
};

std::unique_ptr<X11RawKeyWatcher> X11RawKeyWatcher::Open(const char* display_name) {
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) return nullptr;
  int opcode = 0;
  int event = 0;
  int error = 0;
  int major = 2;
  int minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return nullptr;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawMotion);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XFlush(display);
  return std::unique_ptr<X11RawKeyWatcher>(new X11RawKeyWatcher(display, opcode));
}

X11RawKeyWatcher::X11RawKeyWatcher(Display* display, int xi_opcode)
    : display_(display), xi_opcode_(xi_opcode) {
  source_id_ =
      g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, &X11RawKeyWatcherEvents::Readable, this);
}

X11RawKeyWatcher::~X11RawKeyWatcher() {
  if (source_id_ != 0) g_source_remove(source_id_);
  XCloseDisplay(display_);
}

bool X11RawKeyWatcher::TakePressed(unsigned keycode) { return pressed_.erase(keycode) != 0; }

int X11RawKeyWatcher::AddListener(Listener listener) {
  listeners_[next_listener_] = std::move(listener);
  return next_listener_++;
}

void X11RawKeyWatcher::RemoveListener(int id) { listeners_.erase(id); }

int X11RawKeyWatcher::AddPointerListener(PointerListener listener) {
  pointer_listeners_[next_listener_] = std::move(listener);
  return next_listener_++;
}

void X11RawKeyWatcher::RemovePointerListener(int id) { pointer_listeners_.erase(id); }

namespace {

// Whether a raw motion moved along some axis.
bool HasMotion(const XIRawEvent& raw) {
  const double* value = raw.raw_values;
  for (int bit = 0; bit < raw.valuators.mask_len * 8; ++bit) {
    if (!XIMaskIsSet(raw.valuators.mask, bit)) continue;
    if (*value++ != 0.0) return true;
  }
  return false;
}

}  // namespace

void X11RawKeyWatcher::ReadEvents() {
  // Xlib may already hold events read with others: drain its queue too.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xi_opcode_ ||
        !XGetEventData(display_, cookie)) {
      continue;
    }
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      const unsigned keycode = static_cast<unsigned>(raw->detail);
      const bool down = cookie->evtype == XI_RawKeyPress;
      if (down) pressed_.insert(keycode);
      // A listener may remove itself.
      const std::map<int, Listener> listeners = listeners_;
      for (const auto& [id, listener] : listeners) listener(keycode, down);
    } else if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawButtonRelease ||
               (cookie->evtype == XI_RawMotion &&
                HasMotion(*static_cast<const XIRawEvent*>(cookie->data)))) {
      const std::map<int, PointerListener> listeners = pointer_listeners_;
      for (const auto& [id, listener] : listeners) listener();
    }
    XFreeEventData(display_, cookie);
  }
}

}  // namespace quorvane
