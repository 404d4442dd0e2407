/*
 * Holds back the first request to close, and lets whichever comes first, the page's word, the
 * timer or a second request, end the wait.
 */
#include "closing.h"

namespace velmora {

Closing::Closing(std::function<void()> ask_page, std::function<void()> close, After after,
                 std::chrono::milliseconds patience)
    : ask_page_(std::move(ask_page)), close_(std::move(close)), after_(std::move(after)), patience_(patience) {}

bool Closing::requested() {
  if (*state_ != State::open) {
    *state_ = State::closed;
    return true;
  }
  *state_ = State::waiting;
  // The timer keeps the state and `close_` by copy, not `this`, and does nothing once the wait is
  // over.
  after_(patience_, [state = state_, close = close_] {
    if (*state != State::waiting) return;
    *state = State::closed;
    close();
  });
  ask_page_();
  return false;
}

void Closing::page_done() {
  if (*state_ == State::waiting) close();
}

void Closing::close() {
  *state_ = State::closed;
  close_();
}

}  // namespace velmora
