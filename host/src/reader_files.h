// The reader's own file names, the paths they stand for, and the safe write.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dispatcher.h"
#include "platform/files.h"

namespace velmora {

inline constexpr std::string_view name_not_allowed = "That file name is not allowed.";

// The system's description of an error with its number: "No such file or directory (os error 2)".
std::string os_error_text(const std::error_code& error);

// Runs a file step, turning the system's error into the command failure that carries its text.
template <class Step>
auto with_os_errors(Step&& step) {
  try {
    return step();
  } catch (const std::system_error& error) {
    throw CommandError(os_error_text(error.code()));
  }
}

// More than any reader file can need; a read past it is refused rather than exhausting memory.
inline constexpr std::uintmax_t reader_file_limit = 104'857'600;

// Reads reader file `name` with `read`, turning the system's error or a refused special
// or oversized file into the command failure the reader sees.
template <class Read>
auto reading(std::string_view name, Read&& read) {
  try {
    return with_os_errors(read);
  } catch (const platform::Refused& refused) {
    throw CommandError(std::string(name) + (refused.why == platform::Refused::Why::too_large
                                                ? " is larger than 100 MB and could not be opened."
                                                : " is not an ordinary file and could not be opened."));
  }
}

// The reader's own files, beside the added Bibles: the store, which two copies of the reader
// may share. deleted.json records what the page deleted, so a merge does not bring it back.
inline constexpr std::array<std::string_view, 4> fixed_reader_files = {"settings.json", "notes.json", "studies.json",
                                                                       "deleted.json"};

// One of the fixed reader files, or "bibles/" + a stem of a-z, 0-9 and "-" + ".json"; exact,
// with nothing around it.
bool is_reader_file_name(std::string_view name);

// One of the fixed reader files, which the reader remembers as it last had them.
bool is_store_file_name(std::string_view name);

// A copy of a store file that a sync tool made beside it when both computers had changed it:
// Syncthing's "notes.sync-conflict-20270104-123456-ABCDEFG.json", Dropbox's and Nextcloud's
// "notes (… conflicted copy …).json", "notes (Case Conflict 2).json", "notes-conflict-….json".
// The page reads one, merges it and removes it; the reader never writes one.
bool is_conflict_copy_name(std::string_view name);

// The path `name` stands for inside `folder`, or nothing when the name is not allowed.
std::optional<std::filesystem::path> reader_file_path(const std::filesystem::path& folder, std::string_view name);

// The conflict copies among the regular files (or links to one) in `folder`, sorted; nothing
// when it cannot be listed.
std::vector<std::string> list_conflict_copy_names(const std::filesystem::path& folder);

// "bibles/" + each regular file (or link to one) in the folder's `bibles` folder whose name
// makes a reader file name, in the order the file system lists them; nothing when that
// folder cannot be listed.
std::vector<std::string> list_bible_names(const std::filesystem::path& folder);

// notes.json is written through notes.part beside it; a name without extension gains ".part".
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Writes through a new temporary file, flushed to the disk, renamed over the target and
// the rename flushed: the target always has its old or its new content, even after a power
// loss, and a failed write leaves no temporary file. A target that is a link is replaced,
// never written through. Throws CommandError with the system's text, or platform::FolderBusy
// when another reader held the folder lock for longer than `lock_wait`.
void safe_write(const std::filesystem::path& target, std::string_view bytes,
                std::chrono::milliseconds lock_wait = platform::folder_lock_wait);

// What a checked write found at its target instead of what it expected: the bytes, or
// nothing for no file.
using Found = std::optional<std::string>;

// The safe write, made only while the target holds what `expected` accepts (`read` tells
// what is at a path). The target is looked at just before the new file takes its place,
// and the file that place displaced is looked at again, so that a change landing in
// between is put back rather than lost. Answers nothing when written, else what was found,
// which stays in place.
std::optional<Found> checked_write(const std::filesystem::path& target, std::string_view bytes,
                                   const std::function<bool(const Found&)>& expected,
                                   const std::function<Found(const std::filesystem::path&)>& read,
                                   std::chrono::milliseconds lock_wait = platform::folder_lock_wait);

}  // namespace velmora
