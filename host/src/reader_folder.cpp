/*
 * Chooses, remembers and changes the folder that holds the reader's files. Start-up takes the
 * folder from a small record file, and a change either copies the files into a target that has
 * none or takes up those already there. Changes run under the lock on `folder`, and each updates
 * the record before the shared state, so a failed record write leaves the folder in use as it was.
 * Going back is possible only after a change that took up existing files.
 */
#include "reader_folder.h"

#include <utility>

#include "dispatcher.h"
#include "platform/files.h"
#include "reader_files.h"
#include "settings.h"
#include "text.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {

struct Places {
  fs::path data;      // the application-data folder
  fs::path standard;  // the reader folder unless the user chose another
  fs::path record;    // names the chosen folder while it is not the standard one
};

Places places(platform::Services& services) {
  const fs::path data = services.application_data_folder();
  return {data, data / "library", data / "folder.txt"};
}

std::string display_text(const fs::path& path) { return to_valid_utf8(path.string()); }

// Splits on both kinds of slash and drops empty parts, so "/a//b/" and "\a\b" both give "/", "a",
// "b". Nothing is resolved on the disk: links and ".." are compared as written.
std::vector<std::string> components(const std::string& path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  std::vector<std::string> parts;
  if (!path.empty() && separator(path.front())) parts.emplace_back("/");  // "/a" is not "a"
  std::string part;
  for (char c : path) {
    if (!separator(c)) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(std::exchange(part, {}));
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// Falls back to the standard folder when the record is absent, unreadable, not UTF-8 or blank, so
// start-up gets a folder whatever state the record is in.
fs::path remembered_folder(const Places& at) {
  try {
    const std::string text = platform::read_whole_file(at.record, reader_file_limit);
    if (!is_valid_utf8(text)) return at.standard;
    const auto folder = trim_white_space(text);
    return folder.empty() ? at.standard : fs::path(std::string(folder));
  } catch (const std::runtime_error&) {  // the system's error, or not a readable file
    return at.standard;
  }
}

void remember(const Places& at, const fs::path& folder) {
  // An absent record means the standard folder, so choosing that one deletes the record; deleting
  // one that does not exist is no error.
  if (same_folder(folder, at.standard)) {
    with_os_errors([&] { fs::remove(at.record); });
    return;
  }
  with_os_errors([&] { fs::create_directories(at.data); });
  safe_write(at.record, display_text(folder));
}

Json change_record(const fs::path& folder, bool standard, std::string_view kind) {
  return Json{{"folder", display_text(folder)}, {"standard", standard}, {"kind", kind}};
}

// Reads the copy back and compares it, because the original is deleted later on the strength of
// this check. `name` must be an allowed reader file name, as both paths are used without a test.
void copy_file(const fs::path& from, const fs::path& to, const std::string& name, const CopyFiles& files) {
  const auto source = reader_file_path(from, name), copy = reader_file_path(to, name);
  const std::string bytes = reading(name, [&] { return files.read(*source); });
  files.write(*copy, bytes);
  if (reading(name, [&] { return files.read(*copy); }) != bytes)
    throw CommandError(name + " was not copied correctly.");
}

// Removes what was copied, then the old folders if that left them empty; the user's own
// files stay, and nothing here can fail the move.
void tidy(const fs::path& old, const std::vector<std::string>& names) {
  std::error_code ignored;
  for (const auto& name : names) fs::remove(*reader_file_path(old, name), ignored);
  // The inner folder goes first: while it exists, the outer one is not empty.
  for (const fs::path& folder : {old / "bibles", old})
    if (fs::is_empty(folder, ignored) && !ignored) fs::remove(folder, ignored);
}

// The copies hold the very bytes the reader last saw at the old place.
void remember_copies(Reader& reader, const fs::path& from, const fs::path& to, const std::vector<std::string>& names) {
  reader.seen.with([&](SeenFiles& seen) {
    for (const auto& name : names)
      if (const auto known = seen.find(*reader_file_path(from, name)); known != seen.end())
        seen[*reader_file_path(to, name)] = known->second;
  });
}

// A move or a return calls this with `folder` still locked, so the callback must not lock it again
// on the same thread.
void tell_folder_in_use(Reader& reader, const fs::path& folder) {
  if (reader.folder_in_use_changed) reader.folder_in_use_changed(folder);
}

}  // namespace

CopyFiles real_copy_files() {
  return {[](const fs::path& path) { return platform::read_whole_file(path, reader_file_limit); },
          [](const fs::path& path, std::string_view bytes) { safe_write(path, bytes); }};
}

bool same_folder(const fs::path& a, const fs::path& b) { return components(a.string()) == components(b.string()); }

// A file whose existence cannot be determined counts as absent.
std::vector<std::string> reader_files_present(const fs::path& folder) {
  std::vector<std::string> names;
  for (const std::string_view name : fixed_reader_files) {
    std::error_code error;
    if (fs::exists(folder / name, error)) names.emplace_back(name);
  }
  for (auto& name : list_bible_names(folder)) names.push_back(std::move(name));
  return names;
}

const fs::path& folder_in_use(const fs::path& folder) {
  // The path stays empty until start-up has set it.
  if (folder.empty()) throw CommandError("The reader folder is not known yet.");
  return folder;
}

Json start_reader(Reader& reader, platform::Services& services, bool updates) {
  const Places at = places(services);
  const fs::path folder = remembered_folder(at);
  const bool standard = same_folder(folder, at.standard);
  std::error_code error;
  // A chosen folder that is not there, such as one on an unplugged drive, is reported as missing
  // and not created anew; the standard folder is created when needed.
  const bool missing = !standard && !fs::is_directory(folder, error);
  if (!missing) with_os_errors([&] { fs::create_directories(folder / "bibles"); });
  reader.folder.with([&](fs::path& in_use) { in_use = folder; });
  tell_folder_in_use(reader, folder);
  Json opened = Json::array();
  // Takes the launch files out under their lock, so a second start answers an empty list.
  for (const auto& file : reader.opened.with([](auto& files) { return std::exchange(files, {}); }))
    opened.push_back(to_json(file));
  return Json{{"folder", display_text(folder)},
              {"standard", standard},
              {"missing", missing},
              {"version", settings::version},
              {"updates", updates},
              {"opened", std::move(opened)}};
}

Json move_folder(Reader& reader, platform::Services& services, const fs::path& target, const CopyFiles& files) {
  // The lock is held for the whole move, so code that reaches the folder through it waits and then
  // sees the new place.
  return reader.folder.with([&](fs::path& in_use) {
    const fs::path& current = folder_in_use(in_use);
    const Places at = places(services);
    const bool standard = same_folder(target, at.standard);
    if (same_folder(target, current)) return change_record(target, standard, "same");
    std::string_view kind = "found";
    fs::path earlier = current;
    // A target that already has reader files is taken up as it stands: nothing is copied into it
    // and the old folder keeps its files.
    if (reader_files_present(target).empty()) {
      with_os_errors([&] { fs::create_directories(target / "bibles"); });
      const auto names = reader_files_present(current);
      for (const auto& name : names) copy_file(current, target, name, files);
      remember_copies(reader, current, target, names);
      // The order matters: every copy is verified before the record names the target, and the old
      // files go only after that. If the process stops in between, the recorded folder still has a
      // full set.
      remember(at, target);
      tidy(current, names);
      kind = "moved";
      earlier.clear();  // its files are gone: nothing to go back to
    } else {
      remember(at, target);
    }
    reader.earlier.with([&](fs::path& kept) { kept = std::move(earlier); });
    in_use = target;
    tell_folder_in_use(reader, target);
    return change_record(target, standard, kind);
  });
}

void return_to_earlier_folder(Reader& reader, platform::Services& services) {
  reader.folder.with([&](fs::path& in_use) {
    // Copied out so that the `earlier` lock is free again before the record is written.
    const fs::path earlier = reader.earlier.with([](const fs::path& kept) { return kept; });
    if (earlier.empty()) throw CommandError("There is no earlier folder to go back to.");
    remember(places(services), earlier);
    // Cleared only once the record is written, so a failed write leaves the way back open for
    // another try.
    reader.earlier.with([](fs::path& kept) { kept.clear(); });
    in_use = earlier;
    tell_folder_in_use(reader, earlier);
  });
}

Json choose_folder(Reader& reader, platform::Services& services) {
  // The picker is shown before the folder lock is taken.
  const auto chosen = services.choose_folder(std::string(folder_picker_title));
  // Cancelling answers null and changes nothing.
  if (!chosen) return nullptr;
  // A general folder (a drive, the documents folder) gets a sub-folder of its own.
  const fs::path target = reader_files_present(*chosen).empty() ? *chosen / "Bible Reader" : *chosen;
  return move_folder(reader, services, target);
}

Json use_standard_folder(Reader& reader, platform::Services& services) {
  return move_folder(reader, services, places(services).standard);
}

void open_reader_folder(Reader& reader, platform::Services& services) {
  // The path is copied out, so the lock is not held while the file manager is started.
  const fs::path folder = reader.folder.with([](const fs::path& in_use) { return folder_in_use(in_use); });
  services.open_folder(folder);
}

}  // namespace velmora
