#include "folder_watch.h"

#include <utility>

namespace velmora::platform::gio {
namespace {

// Long enough for a sync tool's write and rename to end, short enough that a change shows
// within a second.
constexpr guint quiet_ms = 150;

bool folder_went(GFileMonitorEvent event) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
    case G_FILE_MONITOR_EVENT_UNMOUNTED:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A GIO monitor is tied to the folder it was made on: once that folder is renamed away or
// removed, what later stands at the path goes unwatched (GIO picks it up again only seconds
// later, and reports none of the changes in between). So the folder is also looked at every
// `check_every`, and at once when the monitor reports the folder itself went. The look asks
// GIO's own threads, so a hanging drive never holds up the window.
FolderWatch::FolderWatch(const std::filesystem::path& folder, Changed changed, Back back,
                         std::chrono::milliseconds check_every)
    : folder_(g_file_new_for_path(folder.c_str())),
      changed_(std::move(changed)),
      back_(std::move(back)),
      cancellable_(g_cancellable_new()) {
  watch();
  look();
  check_timer_ = g_timeout_add(static_cast<guint>(check_every.count()), &FolderWatch::tick, this);
}

FolderWatch::~FolderWatch() {
  if (timer_) g_source_remove(timer_);
  g_source_remove(check_timer_);
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  unwatch();
  g_object_unref(folder_);
}

void FolderWatch::watch() {
  // A folder that cannot be watched (gone, or on a file system without change notices)
  // still has every write checked; only changes made while idle show later.
  monitor_ = g_file_monitor_directory(folder_, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  if (monitor_) g_signal_connect(monitor_, "changed", G_CALLBACK(&FolderWatch::on_event), this);
}

void FolderWatch::unwatch() {
  if (!monitor_) return;
  g_file_monitor_cancel(monitor_);
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_clear_object(&monitor_);
}

void FolderWatch::on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self) {
  auto* me = static_cast<FolderWatch*>(self);
  if (file && g_file_equal(file, me->folder_)) {
    if (folder_went(event)) me->lost_ = true;
    me->look();
    return;
  }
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

gboolean FolderWatch::tick(gpointer self) {
  static_cast<FolderWatch*>(self)->look();
  return G_SOURCE_CONTINUE;
}

void FolderWatch::look() {
  if (looking_) return;
  looking_ = true;
  g_file_query_info_async(
      folder_, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_UNIX_DEVICE "," G_FILE_ATTRIBUTE_UNIX_INODE,
      G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, cancellable_, &FolderWatch::looked, this);
}

void FolderWatch::looked(GObject* source, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileInfo) info = g_file_query_info_finish(G_FILE(source), result, &error);
  // Cancelled, even if the look had already ended: the watch is gone.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* me = static_cast<FolderWatch*>(self);
  me->looking_ = false;
  if (!info || g_file_info_get_file_type(info) != G_FILE_TYPE_DIRECTORY) {
    me->found(std::nullopt);
    return;
  }
  me->found(Identity{g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_UNIX_DEVICE),
                     g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_UNIX_INODE)});
}

void FolderWatch::found(std::optional<Identity> now) {
  if (std::exchange(first_look_, false) && !lost_) {
    watched_ = now;  // the folder the monitor was just made on
    return;
  }
  if (!now) {
    lost_ = true;  // gone for now: watched anew once it is back
    return;
  }
  if (!lost_ && now == watched_) return;
  unwatch();
  watch();
  watched_ = now;
  lost_ = false;
  back_();
}

}  // namespace velmora::platform::gio
