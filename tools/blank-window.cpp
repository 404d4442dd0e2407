// A blank WebKitGTK window showing one line of text: what the start-up benchmark compares
// the reader with, since every web view pays for starting WebKit's own processes. It is built
// on the reader's toolkit and draws as the reader does: with GL where there is a GPU, on the
// CPU where not.
#include "platform/gtk/drawing.h"
#include "platform/gtk/toolkit.h"

namespace {

constexpr const char* page =
    "<!doctype html><meta charset=utf-8><body style=\"margin: 0; padding: 160px 48px; font: 18px serif\">"
    "In the beginning God created the heaven and the earth.</body>";

void activate(GtkApplication* app, gpointer) {
  WebKitSettings* settings = webkit_settings_new();
  velmora::platform::gtk::choose_drawing(settings);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_default_size(window, 1200, 820);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
  g_object_unref(settings);
  velmora::platform::gtk::set_content(window, view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);
  gtk_window_present(window);
}

}  // namespace

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("org.velmora.BlankWindow", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
