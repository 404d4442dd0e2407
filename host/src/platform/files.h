// Whole-file reads and writes; failures are std::system_error with the system's code.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::platform {

// A read refused before it could hang or exhaust the program: the path names no regular
// file (a folder, a pipe, a device), or a file larger than the reader asked for.
class Refused : public std::runtime_error {
 public:
  enum class Why { not_a_file, too_large };
  explicit Refused(Why why);
  Why why;
};

// The whole of a regular file of at most `limit` bytes, links followed. Never opens a
// pipe or a device, so it cannot block on one. Throws Refused or std::system_error.
std::string read_whole_file(const std::filesystem::path& path, std::uintmax_t limit);

// Creates the file or empties it, then writes every byte.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Removes what is at `path` (a file or a link, never a folder), creates a new file there
// that cannot be a link or a file someone else made, writes every byte and flushes them
// to the disk. When that fails, the new file is removed again.
void write_new_file(const std::filesystem::path& path, std::string_view bytes);

// How swapping two names went.
enum class Swap { done, unsupported, missing };

// Swaps the files at `a` and `b` in one step, so nothing can land in between; `unsupported`
// where the file system cannot (some removable drives), `missing` when either is not there.
Swap swap_files(const std::filesystem::path& a, const std::filesystem::path& b);

// Renames `from` to `to` unless something is at `to`: false then. Where the file system
// cannot tell in one step, a plain rename.
bool rename_into_empty_place(const std::filesystem::path& from, const std::filesystem::path& to);

// How long a write waits for another reader's turn on the folder: far longer than any sound
// write takes, so only a reader that froze (or a drive that hangs) while holding it is given up on.
inline constexpr std::chrono::milliseconds folder_lock_wait{4000};

// The folder lock could not be had within the wait; nothing was written.
class FolderBusy : public std::runtime_error {
 public:
  FolderBusy();
};

// Held while a file in `folder` is checked, written and renamed into place, so readers on
// one machine sharing the folder take turns. Throws FolderBusy when another holds it for
// longer than `wait`. Where the file system has no locks (some network drives), nothing is held.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = folder_lock_wait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Makes a rename inside `folder` last across a power loss.
void flush_folder(const std::filesystem::path& folder);

}  // namespace velmora::platform
