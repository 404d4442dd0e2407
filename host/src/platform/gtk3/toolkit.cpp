// GTK 3 with WebKitGTK 4.1, whose page hands its accessible tree to screen readers (GTK 4
// does so only from 4.14).
#include "../gtk/toolkit.h"

#include <cmath>
#include <string>

#include "../gtk/folders.h"

namespace velmora::platform::gtk {

bool open_display() {
  // The window's class is the program's name, which the desktop entry's StartupWMClass gives;
  // GTK 3 would otherwise write it with a capital first letter.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // The desktop entry is matched against this class, so it is set as soon as GTK is up; without a
  // display the function has already returned false.
  gdk_set_program_class(g_get_prgname());
  return true;
}

// Page storage (IndexedDB, Web Storage) lasts only with a persistent data manager.
WebKitWebContext* new_web_context(GtkApplication* app, bool automation) {
  WebKitWebsiteDataManager* data_manager = nullptr;
  if (automation) {
    // An ephemeral manager keeps nothing on disk, so an automated session neither sees nor changes
    // the page data of normal use.
    data_manager = webkit_website_data_manager_new_ephemeral();
  } else {
    // Kept in a named local because the c_str() pointers below must stay valid until the
    // constructor call has returned.
    const WebViewFolders folders = web_view_folders(app);
    data_manager = webkit_website_data_manager_new("base-data-directory", folders.data.c_str(), "base-cache-directory",
                                                   folders.cache.c_str(), nullptr);
  }
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager, nullptr));
  // The context holds its own reference by now; dropping this one leaves the context as the
  // manager's owner.
  g_object_unref(data_manager);
  return context;
}

// The application goes unused because the storage choice already sits in `context`, so both
// functions need the same `automation` value.
WebKitWebView* new_web_view(GtkApplication*, WebKitWebContext* context, bool automation,
                            WebKitUserContentManager* content, WebKitSettings* settings) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", settings, "is-controlled-by-automation", automation, nullptr));
}

void set_content(GtkWindow* window, GtkWidget* child) {
  // A GTK 3 window holds a single child and refuses a second, so the old one has to go first. It
  // is destroyed, not just removed, so `child` must not be the widget already shown.
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(window))) gtk_widget_destroy(old);
  gtk_container_add(GTK_CONTAINER(window), child);
  // GTK 3 widgets start out hidden. This shows `child` alone, not the widgets inside it.
  gtk_widget_show(child);
}

// Destroying skips "delete-event", so the `may_close` given to watch_close_request is not asked.
void close_window(GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); }

void unminimize(GtkWindow* window) { gtk_window_deiconify(window); }

GtkWindow* window_of(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // For a widget outside any window GTK 3 answers its topmost ancestor, or the widget itself,
  // rather than null; hence both checks.
  return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void wrap_label(GtkLabel* label) { gtk_label_set_line_wrap(label, TRUE); }

void begin_at_home(GtkFileChooser* chooser) { gtk_file_chooser_set_current_folder(chooser, g_get_home_dir()); }

// GTK 3 has only glob patterns: each letter matches in either case.
void add_extension(GtkFileFilter* filter, const char* extension) {
  // "mp3" becomes "*.[mM][pP]3". The extension comes without its dot, and anything but an ASCII
  // letter is copied as it is.
  std::string pattern = "*.";
  for (const char* c = extension; *c; ++c) {
    if (g_ascii_isalpha(*c))
      pattern += std::string{'[', g_ascii_tolower(*c), g_ascii_toupper(*c), ']'};
    else
      pattern += *c;
  }
  gtk_file_filter_add_pattern(filter, pattern.c_str());
}

const GdkModifierType alt_mask = GDK_MOD1_MASK;

namespace {

// Moves the watcher to the heap and ties its life to `owner`, so the pointer stays good for the
// signal handler. A key holds one watcher per object: setting it again frees the earlier one while
// its handler is still connected, so each watch function is meant to be called once per object.
template <typename Watcher>
Watcher* kept_by(GObject* owner, Watcher watcher, const char* key) {
  auto* kept = new Watcher(std::move(watcher));
  g_object_set_data_full(owner, key, kept, [](gpointer w) { delete static_cast<Watcher*>(w); });
  return kept;
}

// Smooth scrolling reports fractions of a step; they add up to whole steps here.
struct Wheel {
  WheelWatcher watcher;
  // Steps not yet reported, positive downwards; between events it stays strictly between -1 and 1.
  double turned = 0;
};

}  // namespace

// A handler of the window's own signal runs before the window hands the key to its focus.
void watch_keys(GtkWindow* window, KeyWatcher watcher) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer w) {
                     // True from the watcher ends the event, so the focused widget does not get
                     // the key.
                     return gboolean((*static_cast<KeyWatcher*>(w))(key->keyval, GdkModifierType(key->state)));
                   }),
                   kept_by(G_OBJECT(window), std::move(watcher), "velmora-keys"));
}

void watch_close_request(GtkWindow* window, std::function<bool()> may_close) {
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer m) {
                     // Inverted, because TRUE tells GTK to keep the window, while FALSE lets its
                     // default handler destroy it.
                     return gboolean(!(*static_cast<std::function<bool()>*>(m))());
                   }),
                   kept_by(G_OBJECT(window), std::move(may_close), "velmora-close"));
}

void watch_ctrl_wheel(GtkWidget* widget, WheelWatcher watcher) {
  g_signal_connect(widget, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* scroll, gpointer w) {
                     // Without Ctrl the event goes on to ordinary scrolling and leaves the carried
                     // fraction alone.
                     if (!(scroll->state & GDK_CONTROL_MASK)) return gboolean(FALSE);
                     auto* wheel = static_cast<Wheel*>(w);
                     if (scroll->direction == GDK_SCROLL_UP) wheel->turned -= 1;
                     if (scroll->direction == GDK_SCROLL_DOWN) wheel->turned += 1;
                     if (scroll->direction == GDK_SCROLL_SMOOTH) wheel->turned += scroll->delta_y;
                     // Truncation treats both directions alike: three events of 0.4 add up to 1.2,
                     // which reports 1 and carries 0.2, and -1.2 reports -1 and carries -0.2.
                     const double steps = std::trunc(wheel->turned);
                     wheel->turned -= steps;
                     if (steps != 0) wheel->watcher(static_cast<int>(steps));
                     // Taken even when no whole step came out, or the page would scroll by the
                     // fractions in between.
                     return gboolean(TRUE);
                   }),
                   kept_by(G_OBJECT(widget), Wheel{std::move(watcher)}, "velmora-wheel"));
}

void watch_side_buttons(GtkWidget* widget, SideButtonWatcher watcher) {
  g_signal_connect(widget, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* press, gpointer w) {
                     const int by = side_button_step(press->button);
                     // GTK 3 adds a GDK_2BUTTON_PRESS event to the plain presses of a double
                     // click; the type check counts each press once, while the extra event is
                     // still kept from the page.
                     if (by != 0 && press->type == GDK_BUTTON_PRESS) (*static_cast<SideButtonWatcher*>(w))(by);
                     return gboolean(by != 0);
                   }),
                   kept_by(G_OBJECT(widget), std::move(watcher), "velmora-side-buttons"));
}

}  // namespace velmora::platform::gtk
