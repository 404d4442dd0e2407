#include "file_commands.h"

#include "dispatcher.h"
#include "platform/files.h"
#include "reader_files.h"
#include "reader_folder.h"
#include "text.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {

fs::path path_for(const fs::path& folder, const std::string& name) {
  auto path = reader_file_path(folder_in_use(folder), name);
  if (!path) throw CommandError(std::string(name_not_allowed));
  return *path;
}

}  // namespace

std::optional<std::string> read_reader_file(Reader& reader, const std::string& name) {
  const fs::path path = reader.folder.with([&](const fs::path& folder) { return path_for(folder, name); });
  std::error_code missing;
  if (!fs::exists(path, missing)) return std::nullopt;
  std::string text = reading(name, [&] { return platform::read_whole_file(path, reader_file_limit); });
  if (!is_valid_utf8(text)) throw CommandError("stream did not contain valid UTF-8");
  return text;
}

void write_reader_file(Reader& reader, const std::string& name, const std::string& text) {
  reader.folder.with([&](const fs::path& folder) { safe_write(path_for(folder, name), text); });
}

void remove_reader_file(Reader& reader, const std::string& name) {
  reader.folder.with([&](const fs::path& folder) {
    std::error_code error;
    if (!fs::remove(path_for(folder, name), error) && !error)
      error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error) throw CommandError(os_error_text(error));
  });
}

Json list_bibles(Reader& reader) {
  return reader.folder.with([](const fs::path& folder) { return Json(list_bible_names(folder_in_use(folder))); });
}

platform::FileFilter save_filter(platform::Services& services, const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "txt" : name.substr(dot + 1);
  return {services.upper_case(extension), extension};
}

bool save_copy(platform::Services& services, const std::string& name, const std::string& text) {
  const auto chosen = services.choose_save_file(name, save_filter(services, name));
  if (!chosen) return false;
  with_os_errors([&] { platform::write_whole_file(*chosen, text); });
  return true;
}

}  // namespace velmora
