/*
 * Shows the desktop's folder, save and open dialogs and suggests where a printed page is saved.
 * Each chooser function sets up its dialog and passes it to `show`, which returns at once; the
 * answer reaches the `ChoiceDone` callback later, from the dialog's "response" signal. A `Choice`
 * carries either an optional path, empty when the user cancelled, or a message for a place without
 * a local path. The desktop turns that message into a CommandError, while a page's file request is
 * simply cancelled.
 */
#include "dialogs.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "toolkit.h"

namespace velmora::platform::gtk {
namespace {

// The reader's own file types, which the page's chooser for shared files names.
constexpr std::string_view shared_types[] = {"application/x-biblestudy", "application/x-biblebackup"};
constexpr const char* file_not_here = "The chosen file is not on this computer's file system.";

void add_filter(GtkFileChooser* chooser, const char* name, std::initializer_list<const char*> suffixes) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  for (const char* suffix : suffixes) add_extension(filter, suffix);
  // A filter without rules matches nothing, so an empty list, as "All files" passes, needs this
  // pattern.
  if (suffixes.size() == 0) gtk_file_filter_add_pattern(filter, "*");
  gtk_file_chooser_add_filter(chooser, filter);
  g_object_unref(filter);
}

// One matching type is enough, even among others; a request that names no types is not for shared
// files.
bool asks_for_shared_files(WebKitFileChooserRequest* request) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  for (; types && *types; ++types)
    if (std::find(std::begin(shared_types), std::end(shared_types), *types) != std::end(shared_types)) return true;
  return false;
}

// Shows the dialog and hands `done` its answer; every chooser goes through here.
// GtkFileDialog arrives only with GTK 4.10 (Debian 12 has 4.8), and GTK 3 has none.
void show(GtkFileChooserNative* dialog, const char* not_a_path, ChoiceDone done) {
  struct Waiting {
    ChoiceDone done;
    const char* not_a_path;
  };
  // `Waiting` belongs to the signal connection, whose destroy callback deletes it when the dialog
  // goes away, answered or not.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
        auto* waiting = static_cast<Waiting*>(data);
        // Any response but accept, such as closing the dialog, leaves this empty path and so
        // counts as a cancel.
        Choice choice = std::optional<std::filesystem::path>{};
        if (response == GTK_RESPONSE_ACCEPT) {
          g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
          g_autofree char* path = file ? g_file_get_path(file) : nullptr;
          if (path)
            choice = std::optional<std::filesystem::path>{path};
          else
            choice = std::string(waiting->not_a_path);
        }
        waiting->done(std::move(choice));
        // Drops the reference that kept the dialog alive since `show` returned. It comes last
        // because `waiting` can go with the dialog.
        g_object_unref(dialog);
      }),
      new Waiting{std::move(done), not_a_path}, [](gpointer data, GClosure*) { delete static_cast<Waiting*>(data); },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void show_folder_chooser(GtkWindow* parent, const std::string& title, ChoiceDone done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  begin_at_home(GTK_FILE_CHOOSER(dialog));
  show(dialog, "The chosen folder is not on this computer's file system.", std::move(done));
}

void show_save_chooser(GtkWindow* parent, const std::string& suggested_name, const FileFilter& filter,
                       ChoiceDone done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested_name.c_str());
  add_filter(GTK_FILE_CHOOSER(dialog), filter.label.c_str(), {filter.pattern.c_str()});
  add_filter(GTK_FILE_CHOOSER(dialog), "All files", {});
  show(dialog, file_not_here, std::move(done));
}

gboolean on_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  if (!asks_for_shared_files(request)) return FALSE;  // WebKit's own chooser serves the others
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, window_of(GTK_WIDGET(view)), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  // By extension: the types may not be registered on this desktop.
  add_filter(GTK_FILE_CHOOSER(dialog), "Bible studies and backups", {"biblestudy", "biblebackup"});
  add_filter(GTK_FILE_CHOOSER(dialog), "All files", {});
  // A request can only be given files or cancelled: a file that is not on this file system cancels it.
  std::shared_ptr<WebKitFileChooserRequest> held(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)), g_object_unref);
  // The callback's `held` reference keeps the request alive until the user answers, long after
  // this handler has returned.
  show(dialog, file_not_here, [held](Choice choice) {
    const auto* chosen = std::get_if<std::optional<std::filesystem::path>>(&choice);
    // The pointer is null when the choice is a message, and the optional is empty after a cancel;
    // both end in the else branch.
    if (chosen && *chosen) {
      const char* const paths[] = {(*chosen)->c_str(), nullptr};
      webkit_file_chooser_request_select_files(held.get(), paths);
    } else {
      webkit_file_chooser_request_cancel(held.get());
    }
  });
  // Tells WebKit that the request is taken, so it opens no chooser of its own.
  return TRUE;
}

void name_printed_file(WebKitPrintOperation* operation, const char* title) {
  if (!title || !*title) return;
  GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
  // Changes go into a copy, so the operation's current settings stay as they are until the
  // finished set is handed over below.
  g_autoptr(GtkPrintSettings) settings = current ? gtk_print_settings_copy(current) : gtk_print_settings_new();
  std::string name(title);
  std::replace(name.begin(), name.end(), '/', ' ');  // a file's name, never a path
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
  // A file printed to before names the folder to suggest, no longer the file.
  if (const char* last = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
    g_autoptr(GFile) file = g_file_new_for_uri(last);
    g_autoptr(GFile) folder = g_file_get_parent(file);
    g_autofree char* path = folder ? g_file_get_path(folder) : nullptr;
    if (path) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, path);
    // Must follow the uses of `last`, which points into these settings.
    gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  }
  webkit_print_operation_set_print_settings(operation, settings);
}

}  // namespace velmora::platform::gtk
