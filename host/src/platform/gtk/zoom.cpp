#include "zoom.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>

namespace velmora::platform::gtk {
namespace {

constexpr std::array levels{0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
constexpr const char* group = "page";
constexpr const char* key = "zoom";
// How long a closing window waits for its last zoom to reach the disk.
constexpr std::chrono::seconds write_grace{3};

}  // namespace

double zoom_step(double level, int steps) {
  if (steps == 0) return level;
  // Lets a level a rounding error away from an offered one count as that one.
  constexpr double near = 0.005;
  // The offered levels above (or below) `level`, nearest first; the first of them is one step.
  const auto above = std::upper_bound(levels.begin(), levels.end(), level + near);
  const auto below = std::lower_bound(levels.begin(), levels.end(), level - near);
  // From 1.05, one step up goes from index 4 to 5 (1.1), one down from 5 to 4 (1.0).
  const auto from = steps > 0 ? std::distance(levels.begin(), above) - 1 : std::distance(levels.begin(), below);
  const auto to = std::clamp<std::ptrdiff_t>(from + steps, 0, std::ssize(levels) - 1);
  return levels[static_cast<std::size_t>(to)];
}

double read_zoom(const std::string& file) {
  g_autoptr(GKeyFile) kept = g_key_file_new();
  if (!g_key_file_load_from_file(kept, file.c_str(), G_KEY_FILE_NONE, nullptr)) return 1;
  g_autoptr(GError) error = nullptr;
  const double level = g_key_file_get_double(kept, group, key, &error);
  // A NaN would pass through the clamp unchanged.
  if (error || !std::isfinite(level)) return 1;
  return std::clamp(level, levels.front(), levels.back());
}

void keep_zoom(const std::string& file, double level) {
  g_autoptr(GKeyFile) kept = g_key_file_new();
  g_key_file_set_double(kept, group, key, level);
  gsize length = 0;
  g_autofree char* text = g_key_file_to_data(kept, &length, nullptr);
  g_autofree char* folder = g_path_get_dirname(file.c_str());
  g_mkdir_with_parents(folder, 0700);
  // Written whole beside the file, flushed and renamed over it. A failure loses only the
  // zoom of the next start; the window has it already.
  g_file_set_contents_full(file.c_str(), text, static_cast<gssize>(length),
                           static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                           0600, nullptr);
}

struct ZoomKeeper::Waiting {
  const std::string file;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<double> level;  // given, and not yet taken by a write
  bool writing = false;
  bool ending = false;
};

ZoomKeeper::ZoomKeeper(std::string file) : waiting_(std::make_shared<Waiting>(std::move(file))) {
  writer_ = std::thread([waiting = waiting_] {
    std::unique_lock lock(waiting->mutex);
    for (;;) {
      waiting->wake.wait(lock, [&] { return waiting->level || waiting->ending; });
      if (!waiting->level) return;
      const double level = *waiting->level;
      waiting->level.reset();
      waiting->writing = true;
      lock.unlock();
      keep_zoom(waiting->file, level);
      lock.lock();
      waiting->writing = false;
      waiting->wake.notify_all();
    }
  });
}

ZoomKeeper::~ZoomKeeper() {
  std::unique_lock lock(waiting_->mutex);
  waiting_->ending = true;
  waiting_->wake.notify_all();
  const bool written =
      waiting_->wake.wait_for(lock, write_grace, [&] { return !waiting_->level && !waiting_->writing; });
  lock.unlock();
  // A write stuck on the disk must not keep the closed reader from ending: its thread is
  // then left for the process's end to stop.
  if (written)
    writer_.join();
  else
    writer_.detach();
}

const std::string& ZoomKeeper::file() const { return waiting_->file; }

// Only the latest level waiting is written: levels that come while a write runs replace it.
void ZoomKeeper::keep(double level) {
  {
    std::lock_guard lock(waiting_->mutex);
    waiting_->level = level;
  }
  waiting_->wake.notify_one();
}

}  // namespace velmora::platform::gtk
