// Another program's end of a drag for the end-to-end tests, on GTK:
//   dnd_peer source X Y FILE...  a window at (X, Y) whose drag carries the
//                                files as a URI list
//   dnd_peer target X Y OUT      a window at (X, Y) that copies the first
//                                dropped file to OUT, and creates OUT.motion
//                                when a drag first moves over it
// Each window is 160 x 120 and titled "dnd-source" or "dnd-target".
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> files;
std::string out_path;

void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> uris;
  for (const std::string& file : files)
    uris.push_back(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(data, uris.data());
  for (gchar* uri : uris) g_free(uri);
}

// GTK answers the motion itself (GTK_DEST_DEFAULT_MOTION); this only notes it.
gboolean OnMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer) {
  static bool noted = false;
  if (!noted) noted = g_file_set_contents((out_path + ".motion").c_str(), "", 0, nullptr);
  return FALSE;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                    guint time, gpointer) {
  gboolean copied = FALSE;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris != nullptr && uris[0] != nullptr) {
    GFile* from = g_file_new_for_uri(uris[0]);
    std::string partial = out_path + ".part";
    GFile* to = g_file_new_for_path(partial.c_str());
    copied = g_file_copy(from, to, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr) &&
             std::rename(partial.c_str(), out_path.c_str()) == 0;
    g_object_unref(from);
    g_object_unref(to);
  }
  g_strfreev(uris);
  gtk_drag_finish(context, copied, FALSE, time);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 5) return 2;
  const std::string mode = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), mode == "source" ? "dnd-source" : "dnd-target");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  GtkTargetEntry uri_list = {const_cast<gchar*>("text/uri-list"), 0, 0};
  if (mode == "source") {
    for (int i = 4; i < argc; ++i) files.push_back(argv[i]);
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(OnDataGet), nullptr);
  } else {
    out_path = argv[4];
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(OnDataReceived), nullptr);
    g_signal_connect(window, "drag-motion", G_CALLBACK(OnMotion), nullptr);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
