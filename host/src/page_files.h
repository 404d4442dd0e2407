// The page's files, compiled into the executable deflated and served from memory.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct EmbeddedFile {
  std::string_view path;      // from the page's root, such as "/js/host.js"
  std::string_view deflated;  // zlib stream
  std::size_t size;           // bytes once inflated
};

// The table written at build time by the embedding tool.
extern const EmbeddedFile embedded_page_files[];
extern const std::size_t embedded_page_file_count;

struct ServedFile {
  std::string content_type;
  std::string body;
};

std::string_view content_type_for(std::string_view path);

// The file at `path`, inflated, or nothing when the table has no such path.
std::optional<ServedFile> serve_page_file(std::span<const EmbeddedFile> table, std::string_view path);

}  // namespace velmora
