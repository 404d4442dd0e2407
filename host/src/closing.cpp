/*
 * Settles when the window closes: a request, the page's answers and a timer per request all move
 * one shared phase.
 */
#include "closing.h"

namespace velmora {

Closing::Closing(AskPage ask_page, std::function<void()> close, After after, std::chrono::milliseconds patience)
    : ask_page_(std::move(ask_page)), close_(std::move(close)), after_(std::move(after)), patience_(patience) {}

bool Closing::requested() {
  switch (state_->phase) {
    case Phase::open:
      ask(false);
      return false;
    case Phase::saving:
      ask(true);
      return false;
    case Phase::asked:  // no answer since the last request: the page hangs
    case Phase::closed:
      state_->phase = Phase::closed;
      return true;
  }
  return true;
}

void Closing::page_still_saving() {
  if (state_->phase == Phase::asked) state_->phase = Phase::saving;
}

void Closing::page_done() {
  if (state_->phase == Phase::asked || state_->phase == Phase::saving) close();
}

void Closing::ask(bool again) {
  // Set before the page is asked, so an answer given during that very call already counts.
  state_->phase = Phase::asked;
  // After a second request, the first one's timer finds `requests` at 2, not its own 1, and does
  // nothing.
  after_(patience_, [state = state_, request = ++state_->requests, close = close_] {
    if (state->phase != Phase::asked || state->requests != request) return;
    state->phase = Phase::closed;
    close();
  });
  ask_page_(again);
}

void Closing::close() {
  // Set first, so a request that `close_` itself provokes is let through.
  state_->phase = Phase::closed;
  close_();
}

}  // namespace velmora
