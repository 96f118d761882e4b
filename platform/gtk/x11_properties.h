// Reading a window's 32-bit X properties (CARDINAL, WINDOW, ATOM lists).
#ifndef VELMORA_PLATFORM_GTK_X11_PROPERTIES_H_
#define VELMORA_PLATFORM_GTK_X11_PROPERTIES_H_

#include <X11/Xlib.h>

namespace quorvane {

// Hands `use` the property's items (longs, as Xlib gives format-32 data) and
// their count when the property has the type asked for; nothing otherwise.
template <typename Use>
void ReadLongProperty(Display* display, Window window, Atom property, Atom type, Use use) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format,
                         &count, &rest, &data) != Success) {
    return;
  }
  if (data != nullptr && actual_type == type && format == 32) {
    use(reinterpret_cast<const unsigned long*>(data), count);
  }
  if (data != nullptr) XFree(data);
}

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_X11_PROPERTIES_H_
