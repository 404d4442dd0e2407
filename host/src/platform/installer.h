// Hands a downloaded update to the system's package installer, which replaces the reader.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::platform {

// A new empty file in `folder` for an update package, readable and writable by this user
// only; throws std::system_error.
std::filesystem::path new_update_file(const std::filesystem::path& folder);

// Starts `command` with `file` as its last argument, in a session of its own so that it
// outlives the reader; throws std::system_error when it cannot be started.
void start_installer(const std::vector<std::string>& command, const std::filesystem::path& file);

// Ends the reader at once, so the installer can replace it; every change was written already.
[[noreturn]] void end_reader_now();

}  // namespace velmora::platform
