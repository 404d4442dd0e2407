// Whether a screen reader runs: the accessibility bus's ScreenReaderEnabled, which Orca
// turns on while it runs.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace velmora::platform::gtk {

class ScreenReaderWatch {
 public:
  using Watcher = std::function<void(bool running)>;
  // Calls `watcher` on the main thread with the state once it is known and again at each
  // change, until the watch ends; never where there is no accessibility bus.
  explicit ScreenReaderWatch(Watcher watcher);
  ~ScreenReaderWatch();
  ScreenReaderWatch(const ScreenReaderWatch&) = delete;
  ScreenReaderWatch& operator=(const ScreenReaderWatch&) = delete;

 private:
  static void on_proxy(GObject*, GAsyncResult* result, gpointer self);
  static void on_changed(GDBusProxy*, GVariant* changed, GStrv, gpointer self);
  void tell();

  Watcher watcher_;
  GCancellable* cancellable_;
  GDBusProxy* status_ = nullptr;
};

}  // namespace velmora::platform::gtk
