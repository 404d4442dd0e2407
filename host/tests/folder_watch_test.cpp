// The reader folder's watch, through GIO on this machine's file system: it goes on after the
// folder went away and came back.
#include "platform/gio/folder_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs the main loop until `done` holds or `limit` passed; answers `done()`.
bool run_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until)
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
  return done();
}

TEST(FolderWatch, WatchesTheFolderAnewWhenItIsBack) {
  struct Case {
    std::string what;
    std::function<void(const fs::path& folder, const fs::path& aside)> change;  // the folder itself
    int back;
  };
  const std::vector<Case> cases = {
      {"left as it is", [](auto&, auto&) {}, 0},
      {"renamed away and back", [](auto& folder, auto& aside) { fs::rename(folder, aside), fs::rename(aside, folder); },
       1},
      {"removed and made again", [](auto& folder, auto&) { fs::remove_all(folder), fs::create_directory(folder); }, 1},
      {"replaced by another folder",
       [](auto& folder, auto& aside) {
         fs::create_directory(aside), fs::remove_all(folder), fs::rename(aside, folder);
       },
       1},
  };
  TempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = temp / "library", aside = temp / "aside";
    fs::create_directory(folder);
    std::vector<std::string> changed;
    int back = 0;
    {
      velmora::platform::gio::FolderWatch watch(
          folder, [&](const std::string& name) { changed.push_back(name); }, [&] { ++back; }, 100ms);
      run_loop_until([] { return false; }, 300ms);  // the watch has looked at the folder
      c.change(folder, aside);
      EXPECT_EQ(run_loop_until([&] { return back > 0; }, 1s), c.back > 0);
      write_file(folder / "notes.json", "[theirs]");  // the first change after it is back
      EXPECT_TRUE(run_loop_until([&] { return !changed.empty() && changed.back() == "notes.json"; }));
      run_loop_until([] { return false; }, 300ms);
      EXPECT_EQ(back, c.back);
    }
    fs::remove_all(folder);
  }
}

}  // namespace
