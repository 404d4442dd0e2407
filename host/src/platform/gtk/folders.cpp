/*
 * Joins the application id to GLib's per-user data and cache directories; the paths are only
 * composed, and nothing is created on disk here.
 */
#include "folders.h"

namespace velmora::platform::gtk {

std::filesystem::path data_folder(const char* application_id) {
  return std::filesystem::path(g_get_user_data_dir()) / application_id;
}

std::filesystem::path cache_folder(const char* application_id) {
  return std::filesystem::path(g_get_user_cache_dir()) / application_id;
}

WebViewFolders web_view_folders(GtkApplication* app) {
  const char* id = g_application_get_application_id(G_APPLICATION(app));
  // The page's storage sits one level below the data folder.
  return {data_folder(id) / "web-view", cache_folder(id)};
}

}  // namespace velmora::platform::gtk
