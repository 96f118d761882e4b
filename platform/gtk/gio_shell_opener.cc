#include "platform/gtk/gio_shell_opener.h"

#include <gio/gio.h>

namespace quorvane {

bool GioShellOpener::OpenUri(const std::string& uri) {
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return launched != FALSE;
}

bool GioShellOpener::OpenPath(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  const bool launched = OpenUri(uri);
  g_free(uri);
  return launched;
}

std::string GioShellOpener::ContentTypeOf(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  // The full sniffing content type (not the fast one from the name alone),
  // so a script keeps its type whatever it is called.
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (info == nullptr) return {};
  const char* type = g_file_info_get_content_type(info);
  std::string result = type == nullptr ? "" : type;
  g_object_unref(info);
  return result;
}

bool GioShellOpener::ContentTypeIsA(const std::string& type, const std::string& kind) {
  return g_content_type_is_a(type.c_str(), kind.c_str()) != FALSE;
}

}  // namespace quorvane
