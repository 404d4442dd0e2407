// A window asked to close waits for the page's queued writes as long as the page says it is
// still saving, but never for a page that does not answer.
#include "closing.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Stands in for the window around Closing: each callback only records what it was told, so a case
// runs without a real page or clock. The callbacks capture this, so a Window must stay where it
// was built.
struct Window {
  std::vector<std::string> happened;
  std::vector<std::chrono::milliseconds> delays;
  std::deque<std::function<void()>> timers;
  Closing closing{[this](bool again) { happened.push_back(again ? "asked the page again" : "asked the page"); },
                  [this] { happened.push_back("closed"); },
                  [this](std::chrono::milliseconds delay, std::function<void()> task) {
                    // The task is queued instead of waited for; a "timer" step later plays the
                    // moment when its time is up.
                    delays.push_back(delay);
                    timers.push_back(std::move(task));
                  },
                  std::chrono::seconds(5)};
};

struct Case {
  const char* name;
  // "request", "still saving", "page done", "timer" (the oldest timer not yet run runs),
  // "mark" (a "-" among what happened, to tell when the rest happened)
  std::vector<std::string> steps;
  // True lets the window close at once. No "closed" is recorded for that request, as the callback
  // is for closing later, after a request was answered false.
  std::vector<bool> closed_at_once;  // the answer to each request
  std::vector<std::string> happened;
};

TEST(Closing, WaitsForAPageThatIsStillSavingButNotForOneThatHangs) {
  // Timers from earlier requests stay queued, so the cases also cover stale ones. In "a page that
  // stops answering after it said still saving", the first timer to run belongs to the first
  // request and must not close the window, as the "-" before "closed" shows; the next timer does.
  const std::vector<Case> cases = {
      {"the page answers", {"request", "page done", "timer"}, {false}, {"asked the page", "closed"}},
      {"the page never answers", {"request", "timer", "page done"}, {false}, {"asked the page", "closed"}},
      {"a second request to a page that never answered",
       {"request", "request", "timer", "page done"},
       {false, true},
       {"asked the page"}},
      {"the page answers unasked", {"page done", "still saving"}, {}, {}},
      {"still saving before any request counts for nothing",
       {"still saving", "request", "timer"},
       {false},
       {"asked the page", "closed"}},
      {"still saving outlasts the patience",
       {"request", "still saving", "timer", "mark", "page done"},
       {false},
       {"asked the page", "-", "closed"}},
      {"a second request while still saving asks again, and the reader closes anyway",
       {"request", "still saving", "request", "still saving", "timer", "timer", "mark", "page done"},
       {false, false},
       {"asked the page", "asked the page again", "-", "closed"}},
      {"a page that stops answering after it said still saving",
       {"request", "still saving", "request", "timer", "mark", "timer"},
       {false, false},
       {"asked the page", "asked the page again", "-", "closed"}},
      {"a third request to a page that did not answer the second",
       {"request", "still saving", "request", "request"},
       {false, false, true},
       {"asked the page", "asked the page again"}},
      {"a request once closed", {"request", "page done", "request"}, {false, true}, {"asked the page", "closed"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new Window for each case keeps timers and records of one case out of the next.
    Window window;
    std::vector<bool> answers;
    for (const std::string& step : test.steps) {
      if (step == "request") answers.push_back(window.closing.requested());
      if (step == "still saving") window.closing.page_still_saving();
      if (step == "page done") window.closing.page_done();
      if (step == "mark") window.happened.push_back("-");
      // With no timer queued the step does nothing, so a missing timer shows up as a missing
      // "closed" below.
      if (step == "timer" && !window.timers.empty()) {
        // Taken off the queue before it runs, so each timer runs at most once and the next "timer"
        // step gets the one after it.
        const auto timer = std::move(window.timers.front());
        window.timers.pop_front();
        timer();
      }
    }
    // Compares the number of answers too: a case without requests expects an empty list.
    EXPECT_EQ(answers, test.closed_at_once);
    EXPECT_EQ(window.happened, test.happened);
    // Every timer asked for must carry the patience given to Closing, five seconds.
    for (const auto delay : window.delays) EXPECT_EQ(delay, std::chrono::seconds(5));
  }
}

}  // namespace
