/*
 * Uses a GLib emission hook on every widget's "drag-data-received" to keep the local paths of the
 * latest drag delivered to a web view, without taking over the drop.
 */
#include "platform/webkit/webkit_drop_files.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/desktop.h"

namespace quorvane {

WebKitDropFiles::WebKitDropFiles() {
  // The class is referenced so that the signal is registered before the lookup, even when no
  // widget exists yet.
  gpointer widget_class = g_type_class_ref(GTK_TYPE_WIDGET);
  signal_id_ = g_signal_lookup("drag-data-received", GTK_TYPE_WIDGET);
  // The hook lasts as long as this object; the destructor removes it by the saved ids.
  hook_id_ =
      g_signal_add_emission_hook(signal_id_, 0, &WebKitDropFiles::OnDataReceived, this, nullptr);
  g_type_class_unref(widget_class);
}

WebKitDropFiles::~WebKitDropFiles() {
  g_signal_remove_emission_hook(signal_id_, hook_id_);
  if (drag_ != nullptr) g_object_unref(drag_);
}

int WebKitDropFiles::OnDataReceived(GSignalInvocationHint*, unsigned count, const GValue* values,
                                    void* self) {
  // widget, context, x, y, selection data, info, time
  if (count < 5) return TRUE;
  GObject* widget = G_OBJECT(g_value_get_object(&values[0]));
  if (!WEBKIT_IS_WEB_VIEW(widget)) return TRUE;
  auto* drag = static_cast<GdkDragContext*>(g_value_get_object(&values[1]));
  auto* data = static_cast<GtkSelectionData*>(g_value_get_boxed(&values[4]));
  auto* files = static_cast<WebKitDropFiles*>(self);
  // Another context means another drag: the old paths go, and the new context is referenced.
  if (drag != files->drag_) {
    if (files->drag_ != nullptr) g_object_unref(files->drag_);
    files->drag_ = drag != nullptr ? GDK_DRAG_CONTEXT(g_object_ref(drag)) : nullptr;
    files->paths_.clear();
  }
  if (data == nullptr ||
      gtk_selection_data_get_target(data) != gdk_atom_intern_static_string(kDragOutTarget)) {
    return TRUE;
  }
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return TRUE;
  // Cleared again, so a second delivery in the same drag replaces the paths instead of adding to
  // them.
  files->paths_.clear();
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    // Only local files have a path; other addresses are links, not files.
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    // g_filename_from_uri gives null for URIs that are not local files.
    if (path == nullptr) continue;
    files->paths_.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  return TRUE;  // stay installed
}

}  // namespace quorvane
