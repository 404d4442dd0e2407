// The reader folder: where it is, the start record, and moving it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "platform/platform.h"
#include "reader.h"

namespace velmora {

inline constexpr std::string_view folder_picker_title = "Choose where to keep your Bibles, notes and studies";

// The file steps a move copies with; the tests replace them to make a copy go wrong.
struct CopyFiles {
  std::function<std::string(const std::filesystem::path&)> read;
  std::function<void(const std::filesystem::path&, std::string_view)> write;
};
CopyFiles real_copy_files();

// Equal component by component: "/" and "\" alike, and a trailing separator ignored.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// The store files (settings.json, notes.json, studies.json, deleted.json) where present, then
// the Bible files.
std::vector<std::string> reader_files_present(const std::filesystem::path& folder);

// The folder in use; throws when `start` has not set it yet.
const std::filesystem::path& folder_in_use(const std::filesystem::path& folder);

Json start_reader(Reader& reader, platform::Services& services, bool updates);

// Moves the reader files into `target` (or takes up the files already there) and answers
// the folder-change record. Holds the folder lock throughout.
Json move_folder(Reader& reader, platform::Services& services, const std::filesystem::path& target,
                 const CopyFiles& files = real_copy_files());

// Goes back to the folder that the last "found" change left, and remembers it again: the page
// does so when the files it found there cannot be opened. Fails when there is none.
void return_to_earlier_folder(Reader& reader, platform::Services& services);

// `null` when the user cancels the picker.
Json choose_folder(Reader& reader, platform::Services& services);
Json use_standard_folder(Reader& reader, platform::Services& services);
void open_reader_folder(Reader& reader, platform::Services& services);

}  // namespace velmora
