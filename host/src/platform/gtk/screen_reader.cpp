/*
 * Follows one D-Bus property through a proxy made asynchronously. The constructor only starts the
 * request; on_proxy keeps the proxy and reports the first value, and on_changed reports later
 * ones. Both report through tell, which reads the proxy's cache.
 */
#include "screen_reader.h"

#include <utility>

namespace velmora::platform::gtk {
namespace {

constexpr const char* property = "ScreenReaderEnabled";

}  // namespace

ScreenReaderWatch::ScreenReaderWatch(Watcher watcher) : watcher_(std::move(watcher)), cancellable_(g_cancellable_new()) {
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_NONE, nullptr, "org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Status", cancellable_, &ScreenReaderWatch::on_proxy, this);
}

ScreenReaderWatch::~ScreenReaderWatch() {
  g_cancellable_cancel(cancellable_);  // the proxy still on its way is then never handed over
  g_object_unref(cancellable_);
  if (status_) {
    // Another holder could keep the proxy alive past the unref, so the handler carrying this
    // pointer goes first.
    g_signal_handlers_disconnect_by_data(status_, this);
    g_object_unref(status_);
  }
}

void ScreenReaderWatch::on_proxy(GObject*, GAsyncResult* result, gpointer self) {
  // This still runs after a cancel, when the watch is already destroyed: self may be used only
  // once a proxy has come back.
  GDBusProxy* status = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!status) return;  // cancelled, or no accessibility bus
  auto* me = static_cast<ScreenReaderWatch*>(self);
  me->status_ = status;
  g_signal_connect(status, "g-properties-changed", G_CALLBACK(&ScreenReaderWatch::on_changed), me);
  me->tell();
}

void ScreenReaderWatch::on_changed(GDBusProxy*, GVariant* changed, GStrv, gpointer self) {
  g_autoptr(GVariant) running = g_variant_lookup_value(changed, property, G_VARIANT_TYPE_BOOLEAN);
  // GDBusProxy updates its cache before this signal, so tell reads the new value.
  if (running) static_cast<ScreenReaderWatch*>(self)->tell();
}

void ScreenReaderWatch::tell() {
  g_autoptr(GVariant) running = g_dbus_proxy_get_cached_property(status_, property);
  if (running && g_variant_is_of_type(running, G_VARIANT_TYPE_BOOLEAN)) watcher_(g_variant_get_boolean(running));
}

}  // namespace velmora::platform::gtk
