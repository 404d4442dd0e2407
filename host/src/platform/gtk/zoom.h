// The page's zoom level, which Ctrl with + / − / 0 and Ctrl+wheel change, kept across starts.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace velmora::platform::gtk {

// The offered level `steps` steps (positive: larger) from `level`, stopping at the ends; a
// level between two offered ones counts as the step it passes first.
double zoom_step(double level, int steps);

// The level kept in `file`; 1 (100 %) when there is none or it cannot be read.
double read_zoom(const std::string& file);
// Keeps `level` in `file`, written whole beside it and renamed over it; a failure keeps the old one.
void keep_zoom(const std::string& file, double level);

// Keeps levels with keep_zoom on a thread of its own, so the window never waits for the
// disk. Levels that come while a write runs are written once, the latest; ending waits for
// the write still to do.
class ZoomKeeper {
 public:
  explicit ZoomKeeper(std::string file);
  ~ZoomKeeper();
  ZoomKeeper(const ZoomKeeper&) = delete;
  ZoomKeeper& operator=(const ZoomKeeper&) = delete;

  const std::string& file() const;
  void keep(double level);

 private:
  struct Waiting;
  std::shared_ptr<Waiting> waiting_;  // shared with the writer, which may outlive the keeper
  std::thread writer_;
};

}  // namespace velmora::platform::gtk
