// The page's zoom level, which Ctrl with + / − / 0 and Ctrl+wheel change, kept across starts.
#pragma once

#include <string>

namespace velmora::platform::gtk {

// The offered level `steps` steps (positive: larger) from `level`, stopping at the ends; a
// level between two offered ones counts as the step it passes first.
double zoom_step(double level, int steps);

// The level kept in `file`; 1 (100 %) when there is none or it cannot be read.
double read_zoom(const std::string& file);
// Keeps `level` in `file`, written whole beside it and renamed over it; a failure keeps the old one.
void keep_zoom(const std::string& file, double level);

}  // namespace velmora::platform::gtk
