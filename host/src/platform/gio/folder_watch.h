// Watches one folder through GIO (so every desktop backend can use it) and reports the
// names of the files in it that were changed, made, removed or renamed, and when the folder
// itself came back after it went away.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace velmora::platform::gio {

class FolderWatch {
 public:
  using Changed = std::function<void(const std::string& name)>;
  using Back = std::function<void()>;

  // `changed` runs on the main loop, once per name, when the folder has been quiet for a
  // moment: a program that writes in steps is reported once, after its last step. `back`
  // runs there when the folder is back after it was gone (renamed away and back, removed and
  // made again, a drive plugged in again) or another folder took its place: the watch is
  // made anew then, and what changed meanwhile was not reported.
  FolderWatch(const std::filesystem::path& folder, Changed changed, Back back,
              std::chrono::milliseconds check_every = std::chrono::seconds(2));
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  // Which folder is at the path, as the file system tells them apart.
  struct Identity {
    std::uint32_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
  };

  static void on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self);
  static gboolean report(gpointer self);
  static gboolean tick(gpointer self);
  static void looked(GObject* source, GAsyncResult* result, gpointer self);
  void note(GFile* file);
  void watch();
  void unwatch();
  void look();
  void found(std::optional<Identity> now);

  GFile* folder_;
  Changed changed_;
  Back back_;
  GFileMonitor* monitor_ = nullptr;
  std::set<std::string> pending_;
  guint timer_ = 0;
  guint check_timer_ = 0;
  GCancellable* cancellable_;  // cancelled when the watch ends, so a look under way leaves it alone
  bool looking_ = false;
  bool first_look_ = true;
  bool lost_ = false;                // the monitor saw the folder itself go
  std::optional<Identity> watched_;  // the folder the monitor was made on; nothing while none is there
};

}  // namespace velmora::platform::gio
