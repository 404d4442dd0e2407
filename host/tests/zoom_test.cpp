// The window's zoom steps and the file the zoom is kept in.
#include "platform/gtk/zoom.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

using velmora::platform::gtk::keep_zoom;
using velmora::platform::gtk::read_zoom;
using velmora::platform::gtk::ZoomKeeper;
using velmora::platform::gtk::zoom_step;

TEST(Zoom, StepsGoToTheOfferedLevelsAndStopAtTheEnds) {
  struct Case {
    double from;
    int steps;
    double to;
  };
  // Three steps up from 1 end at 1.5. A value a hair beside a level counts as that level: 0.669
  // goes up to 0.8 and down to 0.5. Values outside the range come back to its nearest end, as 7
  // does to 3.
  for (const Case& c : {Case{1, 1, 1.1}, Case{1, -1, 0.9}, Case{1, 3, 1.5}, Case{1.1, 0, 1.1},
                        // between two offered levels: the first one passed is one step
                        Case{1.05, 1, 1.1}, Case{1.05, -1, 1}, Case{0.669, 1, 0.8}, Case{0.669, -1, 0.5},
                        Case{3, 1, 3}, Case{2.9, 5, 3}, Case{0.5, -1, 0.5}, Case{0.2, 1, 0.5}, Case{7, -1, 3}})
    EXPECT_DOUBLE_EQ(zoom_step(c.from, c.steps), c.to) << c.from << " by " << c.steps;
}

TEST(Zoom, KeptLevelIsReadBackAndAnythingElseIsAHundredPercent) {
  TempFolder folder;
  const std::string file = folder / "not-yet" / "window.ini";
  EXPECT_EQ(read_zoom(file), 1);  // nothing kept yet
  keep_zoom(file, 1.25);          // also makes the missing folder
  EXPECT_EQ(read_zoom(file), 1.25);

  // Numbers out of range are held to 0.5 and 3, while text that is no number gives 1. The nan case
  // matters because neither < nor > holds for it, so limits alone would let it through.
  for (const auto& [text, level] : std::initializer_list<std::pair<const char*, double>>{
           {"", 1}, {"not a key file", 1}, {"[page]\nzoom=large\n", 1}, {"[page]\nzoom=nan\n", 1},
           {"[page]\nzoom=9\n", 3}, {"[page]\nzoom=0.1\n", 0.5}, {"[page]\nzoom=1.5\n", 1.5}}) {
    write_file(file, text);
    EXPECT_EQ(read_zoom(file), level) << text;
  }
}

TEST(Zoom, LastOfQuickLevelsIsOnDiskWhenTheKeeperEnds) {
  TempFolder folder;
  const std::string file = folder / "window.ini";
  {
    // The inner block ends the keeper before the file is read; its destructor has to leave the
    // last level, 0.67, written.
    ZoomKeeper keeper(file);
    for (double level : {1.1, 1.25, 1.5, 1.75, 2.0, 0.9, 0.8, 0.67}) keeper.keep(level);
  }
  EXPECT_EQ(read_zoom(file), 0.67);
  EXPECT_FALSE(std::filesystem::exists(folder / "window.part"));
}
