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

}  // namespace velmora::platform::gtk
