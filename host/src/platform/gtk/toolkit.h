// What the GTK 3 and GTK 4 backends do differently; platform/gtk3 and platform/gtk4 each
// supply it, and the rest of platform/gtk is the same for both.
#pragma once

#include <functional>

#include "webkit_api.h"

namespace velmora::platform::gtk {

// Connects to the display; false when there is none.
bool open_display();

// The web context: its page storage lasts under the application's data folder, or, driven
// by automation, only for the session.
WebKitWebContext* new_web_context(GtkApplication* app, bool automation);
WebKitWebView* new_web_view(GtkApplication* app, WebKitWebContext* context, bool automation,
                            WebKitUserContentManager* content, WebKitSettings* settings);

// Shows `child` as the window's only content, ending the one it replaces.
void set_content(GtkWindow* window, GtkWidget* child);
void close_window(GtkWindow* window);
// The reader asked the window to close (its close button, the window manager): `may_close`
// answers false to keep it open.
void watch_close_request(GtkWindow* window, std::function<bool()> may_close);
void unminimize(GtkWindow* window);
// The window holding `widget`, or nothing.
GtkWindow* window_of(GtkWidget* widget);
void wrap_label(GtkLabel* label);

// Opens the chooser in the home folder; GTK 3 would show recent files, where no folder can be chosen.
void begin_at_home(GtkFileChooser* chooser);
// Adds a case-insensitive match of names ending in "." + `extension`.
void add_extension(GtkFileFilter* filter, const char* extension);

// A key pressed in the window, before the focused widget sees it; answers true to keep it
// from the widget.
// The Alt key's modifier (GTK 3 names it MOD1).
extern const GdkModifierType alt_mask;
using KeyWatcher = std::function<bool(guint keyval, GdkModifierType modifiers)>;
void watch_keys(GtkWindow* window, KeyWatcher watcher);
// Whole wheel steps (up negative) turned with Ctrl held over `widget`, which then does not scroll.
using WheelWatcher = std::function<void(int steps)>;
void watch_ctrl_wheel(GtkWidget* widget, WheelWatcher watcher);
// The mouse's back (-1) and forward (1) buttons pressed over `widget`, which does not see them.
using SideButtonWatcher = std::function<void(int by)>;
// X and Wayland number the mouse's back and forward buttons 8 and 9.
inline int side_button_step(unsigned button) { return button == 8 ? -1 : button == 9 ? 1 : 0; }
void watch_side_buttons(GtkWidget* widget, SideButtonWatcher watcher);

}  // namespace velmora::platform::gtk
