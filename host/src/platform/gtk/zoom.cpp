/*
 * Moves a zoom level along a fixed ladder and keeps it in a small key file. Reading falls back to
 * 1 or clamps to the ladder's ends, so zoom_step starts from a finite level within range. Saving
 * ignores errors.
 */
#include "zoom.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace velmora::platform::gtk {
namespace {

// Must stay ascending: the binary searches and the clamps rely on it.
constexpr std::array levels{0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
constexpr const char* group = "page";
constexpr const char* key = "zoom";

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
  g_autofree char* folder = g_path_get_dirname(file.c_str());
  g_mkdir_with_parents(folder, 0700);
  // Saving goes through g_file_set_contents: a temporary file, flushed, renamed over.
  g_key_file_save_to_file(kept, file.c_str(), nullptr);
}

}  // namespace velmora::platform::gtk
