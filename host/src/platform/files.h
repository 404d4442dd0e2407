// Whole-file reads and writes; failures are std::system_error with the system's code.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::platform {

std::string read_whole_file(const std::filesystem::path& path);

// Creates the file or empties it, then writes every byte; with `flush`, returns only
// once the bytes are on the disk.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes, bool flush);

// Makes a rename inside `folder` last across a power loss.
void flush_folder(const std::filesystem::path& folder);

}  // namespace velmora::platform
