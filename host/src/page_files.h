// The page's files, compiled into the executable deflated and served from memory.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace velmora {

struct EmbeddedFile {
  std::string_view path;      // from the page's root, such as "/js/host.js"
  std::string_view deflated;  // zlib stream
  std::size_t size;           // bytes once inflated
};

// The table written at build time by the embedding tool.
extern const EmbeddedFile embedded_page_files[];
extern const std::size_t embedded_page_file_count;

using platform::ServedFile;

std::string_view content_type_for(std::string_view path);

// The file at `path`, inflated, or nothing when the table has no such path.
std::optional<ServedFile> serve_page_file(std::span<const EmbeddedFile> table, std::string_view path);

// Serves the table, with the large files the page asks for at every start inflated on threads
// of their own while the web view starts. Each of those is handed out once; a later request
// inflates it again, so no inflated copy stays in memory.
class PageFiles {
 public:
  PageFiles(std::span<const EmbeddedFile> table, const std::vector<std::string>& ahead);
  std::optional<ServedFile> serve(std::string_view path);

 private:
  std::span<const EmbeddedFile> table_;
  std::mutex lock_;
  std::map<std::string, std::future<std::optional<ServedFile>>, std::less<>> ahead_;
};

}  // namespace velmora
