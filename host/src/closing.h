// Closing the window: the page first sends the writes it still has queued, and the window
// closes once the page says it is done. A page that says it is still saving keeps the window
// open as long as that takes; a page that says nothing within `patience` of a request, or
// by the next request, is taken to hang and the window closes anyway.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class Closing {
 public:
  // Runs a task on the main thread after a delay.
  using After = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  // Asks the page to send its writes; `again` when the reader asked to close once more
  // while the page was still saving (the page asks whether to close anyway).
  using AskPage = std::function<void(bool again)>;

  Closing(AskPage ask_page, std::function<void()> close, After after, std::chrono::milliseconds patience);

  // The reader asked the window to close: true when it closes at once.
  bool requested();
  // The page has writes still under way: it is alive, and the window waits for them.
  void page_still_saving();
  // The page has sent every write it had queued (or the reader chose to close anyway).
  void page_done();

 private:
  // `asked`: the page was asked and has not answered that request yet.
  enum class Phase { open, asked, saving, closed };
  struct State {
    Phase phase = Phase::open;
    int requests = 0;  // so that a request's timer leaves a later request alone
  };
  void ask(bool again);
  void close();

  AskPage ask_page_;
  std::function<void()> close_;
  After after_;
  std::chrono::milliseconds patience_;
  // Shared with the pending timers, which may fire after the window closed.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace velmora
