// Closing the window: the page first sends the writes it still has queued, and the window
// closes once the page says it is done; after `patience`, or at a second request, it closes
// anyway, so a page that hangs never keeps it open.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class Closing {
 public:
  // Runs a task on the main thread after a delay.
  using After = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

  Closing(std::function<void()> ask_page, std::function<void()> close, After after, std::chrono::milliseconds patience);

  // The reader asked the window to close: true when it closes at once.
  bool requested();
  // The page has sent every write it had queued.
  void page_done();

 private:
  enum class State { open, waiting, closed };
  void close();

  std::function<void()> ask_page_;
  std::function<void()> close_;
  After after_;
  std::chrono::milliseconds patience_;
  // Shared with the pending timer, which may fire after the window closed.
  std::shared_ptr<State> state_ = std::make_shared<State>(State::open);
};

}  // namespace velmora
