#include "folder_watch.h"

#include <utility>

namespace velmora::platform::gio {
namespace {

// Long enough for a sync tool's write and rename to end, short enough that a change shows
// within a second.
constexpr guint quiet_ms = 150;

}  // namespace

FolderWatch::FolderWatch(const std::filesystem::path& folder, Changed changed) : changed_(std::move(changed)) {
  g_autoptr(GFile) watched = g_file_new_for_path(folder.c_str());
  // A folder that cannot be watched (gone, or on a file system without change notices)
  // still has every write checked; only changes made while idle show later.
  monitor_ = g_file_monitor_directory(watched, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  if (monitor_) g_signal_connect(monitor_, "changed", G_CALLBACK(&FolderWatch::on_event), this);
}

FolderWatch::~FolderWatch() {
  if (timer_) g_source_remove(timer_);
  if (monitor_) {
    g_file_monitor_cancel(monitor_);
    g_signal_handlers_disconnect_by_data(monitor_, this);
    g_object_unref(monitor_);
  }
}

void FolderWatch::on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent, gpointer self) {
  auto* me = static_cast<FolderWatch*>(self);
  me->note(file);
  me->note(other);  // the new name of a renamed file
  if (me->timer_) g_source_remove(me->timer_);
  me->timer_ = g_timeout_add(quiet_ms, &FolderWatch::report, me);
}

void FolderWatch::note(GFile* file) {
  if (!file) return;
  g_autofree char* name = g_file_get_basename(file);
  if (name) pending_.insert(name);
}

gboolean FolderWatch::report(gpointer self) {
  auto* me = static_cast<FolderWatch*>(self);
  me->timer_ = 0;
  for (const auto& name : std::exchange(me->pending_, {})) me->changed_(name);
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::platform::gio
