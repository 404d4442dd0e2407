// What the reader last read or wrote of each of its store files, so that a write can tell
// when another program (a sync tool, a second reader on the same drive) changed one since.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velmora {

// A file as the reader last had it. Modification times are left out: on the FAT drives
// readers carry, they move in steps of two seconds, so only the content can tell.
struct Seen {
  bool present = false;
  std::uintmax_t size = 0;
  std::array<unsigned char, 16> hash{};
  bool operator==(const Seen&) const = default;
};

// The bytes of a file, or nothing for no file.
Seen seen_of(const std::optional<std::string>& bytes);

using SeenFiles = std::map<std::filesystem::path, Seen>;

}  // namespace velmora
