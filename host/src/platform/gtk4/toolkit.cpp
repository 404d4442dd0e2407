// GTK 4 with WebKitGTK 6.0.
#include "../gtk/toolkit.h"

#include "../gtk/folders.h"

namespace velmora::platform::gtk {

bool open_display() { return gtk_init_check(); }

// Both arguments go unused: with this API, storage and automation are settled by the network
// session that new_web_view picks.
WebKitWebContext* new_web_context(GtkApplication*, bool) { return webkit_web_context_new(); }

// Page storage (IndexedDB, Web Storage) lasts only with a persistent session.
WebKitWebView* new_web_view(GtkApplication* app, WebKitWebContext* context, bool automation,
                            WebKitUserContentManager* content, WebKitSettings* settings) {
  WebKitNetworkSession* session = nullptr;
  if (automation) {
    // The getter lends its session, so a reference is added; both branches then leave exactly one
    // for the unref below to drop.
    session = WEBKIT_NETWORK_SESSION(g_object_ref(webkit_web_context_get_network_session_for_automation(context)));
  } else {
    // The folder strings must outlive the call that reads their c_str() pointers, hence the named
    // local.
    const WebViewFolders folders = web_view_folders(app);
    session = webkit_network_session_new(folders.data.c_str(), folders.cache.c_str());
  }
  // The session can be given only while the view is being constructed, so it has to exist before
  // this call.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", automation, nullptr));
  // The view keeps its own reference, so the session lives on with it.
  g_object_unref(session);
  return view;
}

// GTK 4 lets go of the previous child itself and widgets start visible, so the destroy and show
// steps of the GTK 3 side have no counterpart here.
void set_content(GtkWindow* window, GtkWidget* child) { gtk_window_set_child(window, child); }

// Destroys without emitting "close-request", so the `may_close` given to watch_close_request is
// not asked.
void close_window(GtkWindow* window) { gtk_window_destroy(window); }

void unminimize(GtkWindow* window) { gtk_window_unminimize(window); }

GtkWindow* window_of(GtkWidget* widget) {
  GtkRoot* root = gtk_widget_get_root(widget);
  // A widget outside any window has a null root; the type check is false for null too, so that
  // case also answers nullptr.
  return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

void wrap_label(GtkLabel* label) { gtk_label_set_wrap(label, TRUE); }

void begin_at_home(GtkFileChooser* chooser) {
  g_autoptr(GFile) home = g_file_new_for_path(g_get_home_dir());
  // A failure is ignored, as the starting folder is only a convenience.
  gtk_file_chooser_set_current_folder(chooser, home, nullptr);
}

// GTK 4 matches a suffix in either case by itself, so no pattern is built; the extension comes
// without its dot.
void add_extension(GtkFileFilter* filter, const char* extension) { gtk_file_filter_add_suffix(filter, extension); }

const GdkModifierType alt_mask = GDK_ALT_MASK;

namespace {

// Ties the watcher's life to `owner`. One fixed key is enough because each caller passes a
// controller it has just made, holding a single watcher; a second watcher on the same object would
// free the first. The template parameter lets the deleter run the right destructor.
template <typename Watcher>
void keep_with(GObject* owner, Watcher* watcher) {
  g_object_set_data_full(owner, "velmora-watcher", watcher, [](gpointer w) { delete static_cast<Watcher*>(w); });
}

}  // namespace

// The capture phase runs on the window before the focused view.
void watch_keys(GtkWindow* window, KeyWatcher watcher) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  auto* kept = new KeyWatcher(std::move(watcher));
  keep_with(G_OBJECT(keys), kept);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer w) {
                     // True from the watcher stops the key here, before it reaches the focused
                     // widget.
                     return gboolean((*static_cast<KeyWatcher*>(w))(keyval, state));
                   }),
                   kept);
  // The window takes over the controller, so there is no unref; the watcher is freed along with
  // the controller.
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

void watch_close_request(GtkWindow* window, std::function<bool()> may_close) {
  auto* kept = new std::function<bool()>(std::move(may_close));
  // The signal is the window's own, with no controller to carry the callback, so the window itself
  // keeps it.
  g_object_set_data_full(G_OBJECT(window), "velmora-close", kept,
                         [](gpointer m) { delete static_cast<std::function<bool()>*>(m); });
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer m) {
                     // Inverted, because TRUE stops the closing and FALSE lets GTK go on with it.
                     return gboolean(!(*static_cast<std::function<bool()>*>(m))());
                   }),
                   kept);
}

void watch_ctrl_wheel(GtkWidget* widget, WheelWatcher watcher) {
  // The discrete flag makes GTK add up smooth scrolling into whole steps, so no fraction is
  // carried here as the GTK 3 side does.
  GtkEventController* wheel =
      gtk_event_controller_scroll_new(GtkEventControllerScrollFlags(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  auto* kept = new WheelWatcher(std::move(watcher));
  keep_with(G_OBJECT(wheel), kept);
  g_signal_connect(wheel, "scroll", G_CALLBACK(+[](GtkEventControllerScroll* wheel, double, double dy, gpointer w) {
                     // The "scroll" signal does not pass the modifiers, so they are read from the
                     // event being handled.
                     const GdkModifierType state =
                         gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(wheel));
                     // A scroll without Ctrl, or with no vertical step, is left to the page. A
                     // positive `dy` means down, the same sign as on the GTK 3 side.
                     if (!(state & GDK_CONTROL_MASK) || dy == 0) return gboolean(FALSE);
                     (*static_cast<WheelWatcher*>(w))(static_cast<int>(dy));  // whole steps, being discrete
                     return gboolean(TRUE);
                   }),
                   kept);
  gtk_widget_add_controller(widget, wheel);
}

void watch_side_buttons(GtkWidget* widget, SideButtonWatcher watcher) {
  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // every button, sorted below
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
  auto* kept = new SideButtonWatcher(std::move(watcher));
  keep_with(G_OBJECT(click), kept);
  // Emitted once for each press, including the second of a double click, so the type check of the
  // GTK 3 side is not needed.
  g_signal_connect(click, "pressed", G_CALLBACK(+[](GtkGestureClick* click, int, double, double, gpointer w) {
                     const int by = side_button_step(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(click)));
                     // Claiming a side button's press keeps it from the page's own handling;
                     // denying lets this gesture drop out, so other buttons work as usual.
                     gtk_gesture_set_state(GTK_GESTURE(click), by != 0 ? GTK_EVENT_SEQUENCE_CLAIMED : GTK_EVENT_SEQUENCE_DENIED);
                     if (by != 0) (*static_cast<SideButtonWatcher*>(w))(by);
                   }),
                   kept);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(click));
}

}  // namespace velmora::platform::gtk
