// A window asked to close waits for the page's queued writes, but never for a page that
// does not answer, and never past a second request.
#include "closing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Stands in for the real window by writing down what Closing asks for. Timers are kept and not
// run, so a test decides when the five seconds are over without waiting for them.
struct Window {
  std::vector<std::string> happened;
  std::vector<std::chrono::milliseconds> delays;
  std::vector<std::function<void()>> timers;
  Closing closing{[this] { happened.push_back("asked the page"); }, [this] { happened.push_back("closed"); },
                  [this](std::chrono::milliseconds delay, std::function<void()> task) {
                    delays.push_back(delay);
                    timers.push_back(std::move(task));
                  },
                  std::chrono::seconds(5)};
};

struct Case {
  const char* name;
  std::vector<std::string> steps;  // "request", "page done", "timer"
  // True tells the caller to close the window itself, which is why "closed" is absent from the
  // case with a second request: the callback must not close it again.
  std::vector<bool> closed_at_once;  // the answer to each request
  std::vector<std::string> happened;
};

TEST(Closing, WaitsForThePageAtMostOnceAndNotLong) {
  const std::vector<Case> cases = {
      {"the page answers", {"request", "page done", "timer"}, {false}, {"asked the page", "closed"}},
      {"the page never answers", {"request", "timer", "page done"}, {false}, {"asked the page", "closed"}},
      {"a second request", {"request", "request", "timer", "page done"}, {false, true}, {"asked the page"}},
      {"the page answers unasked", {"page done"}, {}, {}},
  };
  // Steps that come late are part of each case. After "page done" the timer still fires, and after
  // the timer the page may still answer; "closed" has to appear only once.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Window window;
    std::vector<bool> answers;
    for (const std::string& step : test.steps) {
      if (step == "request") answers.push_back(window.closing.requested());
      if (step == "page done") window.closing.page_done();
      // Fires each timer set so far, as if its delay had passed.
      if (step == "timer")
        for (auto& timer : window.timers) timer();
    }
    EXPECT_EQ(answers, test.closed_at_once);
    EXPECT_EQ(window.happened, test.happened);
    for (const auto delay : window.delays) EXPECT_EQ(delay, std::chrono::seconds(5));
  }
}

}  // namespace
