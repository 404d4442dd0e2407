/*
 * Serves the embedded copies of a fixture page folder and compares each with the same file read
 * straight from disk, so a wrong body or content type shows as a mismatch. The plain lookup and
 * PageFiles, which inflates chosen files ahead, are held to the same standard.
 */
#include "page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::span<const velmora::EmbeddedFile> fixture() {
  return {velmora::embedded_page_files, velmora::embedded_page_file_count};
}

// Drops the leading slash before joining: an absolute right-hand path would replace FIXTURE_PAGE
// altogether. Paths given here must therefore begin with one.
std::string on_disk(const std::string& path) {
  std::ifstream in(std::filesystem::path(FIXTURE_PAGE) / path.substr(1), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageFiles, EveryFileOfTheFolderIsServedInflatedWithItsType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/js/a.js", "text/javascript; charset=utf-8"},
      {"/css/s.css", "text/css; charset=utf-8"},
      {"/data.json", "application/json"},
      {"/icons.svg", "image/svg+xml"},
      {"/fonts/f.woff2", "font/woff2"},
      {"/empty.txt", "text/plain; charset=utf-8"},
  };
  // With equal counts and a row found for each path, the table can hold no file that the cases
  // leave out.
  EXPECT_EQ(fixture().size(), cases.size());
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    const auto file = velmora::serve_page_file(fixture(), path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->content_type, type);
    EXPECT_EQ(file->body, on_disk(path));
  }
}

TEST(PageFiles, PathsOutsideTheTableAreNotFound) {
  // Lookup takes the path exactly as written: no case folding, no added slash, no resolving of
  // "..".
  for (const char* path : {"/missing.html", "/js", "/js/", "index.html", "/JS/a.js", "/../page/index.html", ""})
    EXPECT_FALSE(velmora::serve_page_file(fixture(), path)) << path;
}

TEST(PageFiles, UnknownExtensionsAreServedAsBytes) {
  EXPECT_EQ(velmora::content_type_for("/a.bin"), "application/octet-stream");
  EXPECT_EQ(velmora::content_type_for("/a.d/readme"), "application/octet-stream");
}

TEST(PageFiles, FilesInflatedAheadAreServedLikeAnyOtherEveryTime) {
  // /missing.json is named ahead although the table lacks it, and /index.html is served without
  // being named.
  velmora::PageFiles files(fixture(), {"/data.json", "/empty.txt", "/missing.json"});
  // The second round would catch a stored body that the first one gave away.
  for (int time = 0; time < 2; ++time) {
    for (const std::string path : {"/data.json", "/empty.txt", "/index.html"}) {
      SCOPED_TRACE(path);
      const auto file = files.serve(path);
      ASSERT_TRUE(file);
      EXPECT_EQ(file->content_type, velmora::content_type_for(path));
      EXPECT_EQ(file->body, on_disk(path));
    }
    EXPECT_FALSE(files.serve("/missing.json"));
  }
}

}  // namespace
