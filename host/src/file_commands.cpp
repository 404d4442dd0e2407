#include "file_commands.h"

#include "bible_outline.h"
#include "dispatcher.h"
#include "platform/files.h"
#include "reader_files.h"
#include "reader_folder.h"
#include "text.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora {
namespace fs = std::filesystem;
namespace {

// A sync tool's conflict copy may be read and removed, never written: the page merges it
// into the store file and removes it.
enum class Use { read_or_remove, write };

fs::path path_for(const fs::path& folder, const std::string& name, Use use = Use::read_or_remove) {
  if (use == Use::read_or_remove && is_conflict_copy_name(name)) return folder_in_use(folder) / name;
  auto path = reader_file_path(folder_in_use(folder), name);
  if (!path) throw CommandError(std::string(name_not_allowed));
  return *path;
}

// The file's bytes, or nothing when it is not there (or cannot be looked up).
Found bytes_at(const fs::path& path, const std::string& name) {
  std::error_code missing;
  if (!fs::exists(path, missing)) return std::nullopt;
  return reading(name, [&] { return platform::read_whole_file(path, reader_file_limit); });
}

// What a reader file holds as text. A Bible file that is not UTF-8 cannot be read; a store
// file's bytes, and a conflict copy's, go to the page as they are, which finds one that is not
// UTF-8 damaged, as one that does not parse, and never writes over it.
const Found& checked_text(const Found& bytes, const std::string& name) {
  if (bytes && !is_store_file_name(name) && !is_conflict_copy_name(name) && !is_valid_utf8(*bytes))
    throw CommandError("stream did not contain valid UTF-8");
  return bytes;
}

void remember(Reader& reader, const fs::path& path, const Found& bytes) {
  reader.seen.with([&](SeenFiles& seen) { seen[path] = seen_of(bytes); });
}

std::optional<Seen> remembered(Reader& reader, const fs::path& path) {
  return reader.seen.with([&](const SeenFiles& seen) -> std::optional<Seen> {
    const auto found = seen.find(path);
    if (found == seen.end()) return std::nullopt;
    return found->second;
  });
}

}  // namespace

// Under the folder lock, as writes are: what is remembered as read is what was on disk then.
std::optional<std::string> read_reader_file(Reader& reader, const std::string& name) {
  return reader.folder.with([&](const fs::path& folder) {
    const fs::path path = path_for(folder, name);
    Found text = checked_text(bytes_at(path, name), name);
    if (is_store_file_name(name)) remember(reader, path, text);
    return text;
  });
}

Json write_reader_file(Reader& reader, const std::string& name, const std::string& text) {
  return reader.folder.with([&](const fs::path& folder) -> Json {
    const fs::path path = path_for(folder, name, Use::write);
    const auto known = is_store_file_name(name) ? remembered(reader, path) : std::nullopt;
    try {
      if (!known) {
        safe_write(path, text, reader.lock_wait);
      } else if (const auto found = checked_write(
                     path, text, [&](const Found& there) { return seen_of(there) == *known; },
                     [&](const fs::path& at) { return bytes_at(at, name); }, reader.lock_wait)) {
        // Their bytes as they are, as a read gives a store file's.
        remember(reader, path, *found);
        return Json{{"outside", *found ? Json(**found) : Json(nullptr)}};
      }
    } catch (const platform::FolderBusy&) {
      return Json{{"busy", true}};  // nothing written: the page keeps its change and tries again
    }
    if (is_store_file_name(name)) remember(reader, path, text);
    return nullptr;
  });
}

bool changed_outside(Reader& reader, const std::string& name) {
  return reader.folder.with([&](const fs::path& folder) {
    const fs::path path = path_for(folder, name);
    const auto known = remembered(reader, path);
    if (!known) return false;
    try {
      return seen_of(bytes_at(path, name)) != *known;
    } catch (const CommandError&) {
      return true;  // unreadable now: the reader's next read says why
    }
  });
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

Json outline_bible(Reader& reader, const std::string& name) {
  if (!name.starts_with("bibles/")) throw CommandError(std::string(name_not_allowed));
  std::optional<Json> outline;
  if (const auto text = read_reader_file(reader, name)) outline = bible_outline(*text);
#ifdef __GLIBC__
  // The file's text was freed on a worker thread, whose arena would keep its pages.
  malloc_trim(0);
#endif
  return outline ? std::move(*outline) : Json(nullptr);
}

Json list_conflicts(Reader& reader) {
  return reader.folder.with(
      [](const fs::path& folder) { return Json(list_conflict_copy_names(folder_in_use(folder))); });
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
