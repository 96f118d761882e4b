#include "platform/gtk/gtk_drag_source.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/desktop.h"

namespace quorvane {

GtkDragSource::GtkDragSource() : widget_(gtk_invisible_new()) {
  g_object_ref_sink(widget_);
  gtk_widget_realize(widget_);
  g_signal_connect(widget_, "drag-data-get", G_CALLBACK(&GtkDragSource::OnDataGet), this);
  g_signal_connect(widget_, "drag-end", G_CALLBACK(&GtkDragSource::OnEnd), this);
}

GtkDragSource::~GtkDragSource() {
  g_signal_handlers_disconnect_by_data(widget_, this);
  gtk_widget_destroy(widget_);
  g_object_unref(widget_);
}

bool GtkDragSource::BeginFileDrag(FileProvider provide, std::function<void()> ended) {
  Finish();  // a drag still running is over for us
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string(kDragOutTarget), 0, 0);
  // The page starts the drag with the left button held; no event is at hand
  // here, so GTK grabs the pointer at the current time.
  GdkDragContext* context =
      gtk_drag_begin_with_coordinates(widget_, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
  gtk_target_list_unref(targets);
  if (context == nullptr) return false;
  provide_ = std::move(provide);
  ended_ = std::move(ended);
  return true;
}

void GtkDragSource::OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, unsigned,
                              unsigned, void* self) {
  auto* source = static_cast<GtkDragSource*>(self);
  if (!source->provide_) return;
  const std::optional<std::string> path = source->provide_();
  if (!path) return;  // nothing set: the target receives no data
  gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  gchar* uris[] = {uri, nullptr};
  gtk_selection_data_set_uris(data, uris);
  g_free(uri);
}

void GtkDragSource::OnEnd(GtkWidget*, GdkDragContext*, void* self) {
  static_cast<GtkDragSource*>(self)->Finish();
}

void GtkDragSource::Finish() {
  provide_ = nullptr;
  if (auto ended = std::exchange(ended_, nullptr)) ended();
}

}  // namespace quorvane
