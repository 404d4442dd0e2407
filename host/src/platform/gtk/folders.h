// The program's folders under the user's data and cache folders, named by its application id;
// both toolkits' web views and the desktop find them here.
#pragma once

#include <filesystem>

#include <gtk/gtk.h>

namespace velmora::platform::gtk {

std::filesystem::path data_folder(const char* application_id);
std::filesystem::path cache_folder(const char* application_id);

// Where the web view of `app` keeps the page's storage and its cache.
struct WebViewFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
};
WebViewFolders web_view_folders(GtkApplication* app);

}  // namespace velmora::platform::gtk
