// Watches one folder through GIO (so every desktop backend can use it) and reports the
// names of the files in it that were changed, made, removed or renamed.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace velmora::platform::gio {

class FolderWatch {
 public:
  using Changed = std::function<void(const std::string& name)>;

  // `changed` runs on the main loop, once per name, when the folder has been quiet for a
  // moment: a program that writes in steps is reported once, after its last step.
  FolderWatch(const std::filesystem::path& folder, Changed changed);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  static void on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent, gpointer self);
  static gboolean report(gpointer self);
  void note(GFile* file);

  Changed changed_;
  GFileMonitor* monitor_ = nullptr;
  std::set<std::string> pending_;
  guint timer_ = 0;
};

}  // namespace velmora::platform::gio
