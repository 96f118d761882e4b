// Events of the machine rather than of a window: the monitors changed, and
// the computer is about to sleep (logind's PrepareForSleep on the system
// bus; without a system bus it is never told).
#ifndef VELMORA_PLATFORM_GTK_SYSTEM_EVENTS_H_
#define VELMORA_PLATFORM_GTK_SYSTEM_EVENTS_H_

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace quorvane {

class SystemEvents {
 public:
  SystemEvents(std::function<void()> monitors_changed, std::function<void()> about_to_sleep);
  ~SystemEvents();
  SystemEvents(const SystemEvents&) = delete;
  SystemEvents& operator=(const SystemEvents&) = delete;

 private:
  static void OnMonitorsChanged(GdkScreen*, gpointer self);
  static void OnSleepSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer self);
  static void OnBusReady(GObject*, GAsyncResult* result, gpointer self);

  std::function<void()> monitors_changed_;
  std::function<void()> about_to_sleep_;
  GdkScreen* screen_ = nullptr;
  gulong monitors_handler_ = 0;
  GCancellable* cancellable_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  guint sleep_subscription_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_SYSTEM_EVENTS_H_
