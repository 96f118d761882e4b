#include "platform/gtk/system_events.h"

namespace quorvane {

SystemEvents::SystemEvents(std::function<void()> monitors_changed,
                           std::function<void()> about_to_sleep)
    : monitors_changed_(std::move(monitors_changed)), about_to_sleep_(std::move(about_to_sleep)) {
  screen_ = gdk_screen_get_default();
  if (screen_ != nullptr) {
    monitors_handler_ =
        g_signal_connect(screen_, "monitors-changed", G_CALLBACK(OnMonitorsChanged), this);
  }
  // The bus is reached without blocking start-up.
  cancellable_ = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_, &SystemEvents::OnBusReady, this);
}

SystemEvents::~SystemEvents() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (monitors_handler_ != 0) g_signal_handler_disconnect(screen_, monitors_handler_);
  if (bus_ != nullptr) {
    if (sleep_subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, sleep_subscription_);
    g_object_unref(bus_);
  }
}

void SystemEvents::OnBusReady(GObject*, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    // Cancelled (this object is gone) or no system bus: nothing to watch.
    g_clear_error(&error);
    return;
  }
  auto* events = static_cast<SystemEvents*>(self);
  events->bus_ = bus;
  events->sleep_subscription_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SystemEvents::OnSleepSignal,
      events, nullptr);
}

void SystemEvents::OnMonitorsChanged(GdkScreen*, gpointer self) {
  static_cast<SystemEvents*>(self)->monitors_changed_();
}

void SystemEvents::OnSleepSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean starting = FALSE;
  g_variant_get(parameters, "(b)", &starting);
  if (starting) static_cast<SystemEvents*>(self)->about_to_sleep_();
}

}  // namespace quorvane
