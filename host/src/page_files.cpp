/*
 * Finds the page's files in the embedded table, inflates them with zlib and adds their content
 * type. PageFiles starts on the listed paths as it is built; serve hands each of those results out
 * once and otherwise inflates on demand. Several threads may read the table at the same time, so
 * it must stay unchanged and outlive them.
 */
#include "page_files.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace velmora {

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // In "/v1.2/readme" the dot at 3 comes before the slash at 5, so it belongs to a folder and the
  // fallback type is used.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto extension = path.substr(dot);
    for (const auto& [known, type] : types)
      if (known == extension) return type;
  }
  return "application/octet-stream";
}

std::optional<ServedFile> serve_page_file(std::span<const EmbeddedFile> table, std::string_view path) {
  const auto found = std::find_if(table.begin(), table.end(), [&](const EmbeddedFile& f) { return f.path == path; });
  if (found == table.end()) return std::nullopt;
  std::string body(found->size, '\0');
  // Buffer room going in, bytes written coming out: a stream longer than the table says fails in
  // uncompress, a shorter one shows only in the size comparison.
  uLongf size = body.size();
  // An empty file still has a zlib stream; uncompress needs room for at least one byte.
  if (body.empty()) return ServedFile{std::string(content_type_for(path)), {}};
  if (uncompress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(found->deflated.data()),
                 found->deflated.size()) != Z_OK ||
      size != body.size())
    throw std::runtime_error("the embedded file " + std::string(path) + " is damaged");
  return ServedFile{std::string(content_type_for(path)), std::move(body)};
}

PageFiles::PageFiles(std::span<const EmbeddedFile> table, const std::vector<std::string>& ahead) : table_(table) {
  // A failure in one of these threads stays in its future until serve collects it.
  for (const auto& path : ahead)
    ahead_.emplace(path, std::async(std::launch::async, [table, path] { return serve_page_file(table, path); }));
}

std::optional<ServedFile> PageFiles::serve(std::string_view path) {
  std::future<std::optional<ServedFile>> ready;
  {
    std::lock_guard hold(lock_);
    const auto found = ahead_.find(path);
    if (found == ahead_.end()) return serve_page_file(table_, path);
    // get() works once per future, so the entry leaves the map under the lock; the wait for its
    // result comes after the lock is released, so other requests need not queue behind it.
    ready = std::move(found->second);
    ahead_.erase(found);
  }
  return ready.get();
}

}  // namespace velmora
