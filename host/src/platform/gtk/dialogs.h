// The native file choosers, shown on the main thread.
#pragma once

#include "webkit_api.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "../platform.h"

namespace velmora::platform::gtk {

// The chosen path, nothing when cancelled, or the dialog's error text.
using Choice = std::variant<std::optional<std::filesystem::path>, std::string>;
using ChoiceDone = std::function<void(Choice)>;

void show_folder_chooser(GtkWindow* parent, const std::string& title, ChoiceDone done);
void show_save_chooser(GtkWindow* parent, const std::string& suggested_name, const FileFilter& filter, ChoiceDone done);

// The view's "run-file-chooser" handler: the page's chooser for study and backup files.
gboolean on_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer);

// A print to a file suggests the page's title as the file's name.
void name_printed_file(WebKitPrintOperation* operation, const char* title);

}  // namespace velmora::platform::gtk
