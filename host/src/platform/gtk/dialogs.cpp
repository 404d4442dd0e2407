#include "dialogs.h"

#include "toolkit.h"

namespace velmora::platform::gtk {
namespace {

// GtkFileDialog arrives only with GTK 4.10 (Debian 12 has 4.8), and GTK 3 has none.
void show(GtkFileChooserNative* dialog, const char* not_a_path, ChoiceDone done) {
  struct Waiting {
    ChoiceDone done;
    const char* not_a_path;
  };
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
        auto* waiting = static_cast<Waiting*>(data);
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
  GtkFileFilter* only = gtk_file_filter_new();
  gtk_file_filter_set_name(only, filter.label.c_str());
  add_extension(only, filter.pattern.c_str());
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), only);
  g_object_unref(only);
  show(dialog, "The chosen file is not on this computer's file system.", std::move(done));
}

}  // namespace velmora::platform::gtk
