#include "zoom.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>

#include "reader_files.h"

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
  constexpr double near = 0.005;
  // The offered levels above (or below) `level`, nearest first; the first of them is one step.
  const auto above = std::upper_bound(levels.begin(), levels.end(), level + near);
  const auto below = std::lower_bound(levels.begin(), levels.end(), level - near);
  const auto from = steps > 0 ? std::distance(levels.begin(), above) - 1 : std::distance(levels.begin(), below);
  const auto to = std::clamp<std::ptrdiff_t>(from + steps, 0, std::ssize(levels) - 1);
  return levels[static_cast<std::size_t>(to)];
}

double read_zoom(const std::string& file) {
  g_autoptr(GKeyFile) kept = g_key_file_new();
  if (!g_key_file_load_from_file(kept, file.c_str(), G_KEY_FILE_NONE, nullptr)) return 1;
  g_autoptr(GError) error = nullptr;
  const double level = g_key_file_get_double(kept, group, key, &error);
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
  try {
    safe_write(file, {text, length});
  } catch (const CommandError&) {
    // Only the zoom of the next start is lost; the window has it already.
  }
}

struct ZoomKeeper::Waiting {
  const std::string file;
  std::mutex mutex;
  std::optional<double> level;  // given, and not yet taken by a write
};

ZoomKeeper::ZoomKeeper(std::string file)
    : waiting_(std::make_shared<Waiting>(std::move(file))), writer_(std::make_unique<WorkerPool>(1)) {}

ZoomKeeper::~ZoomKeeper() {
  // A write stuck on the disk must not keep the closed reader from ending: its thread is
  // then left for the process's end to stop.
  if (!writer_->finish_within(write_grace)) static_cast<void>(writer_.release());
}

const std::string& ZoomKeeper::file() const { return waiting_->file; }

// A level already waiting has a write queued for it, which will take this one instead.
void ZoomKeeper::keep(double level) {
  {
    std::lock_guard lock(waiting_->mutex);
    const bool queued = waiting_->level.has_value();
    waiting_->level = level;
    if (queued) return;
  }
  writer_->submit([waiting = waiting_] {
    double level;
    {
      std::lock_guard lock(waiting->mutex);
      level = *waiting->level;
      waiting->level.reset();
    }
    keep_zoom(waiting->file, level);
  });
}

}  // namespace velmora::platform::gtk
