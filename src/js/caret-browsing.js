// Whether the window moves a caret through the page, as it does while a screen reader runs:
// the arrows are then the caret's, and a verse the keys reach gets the caret at its start,
// where the screen reader reads on from.
import { host } from './host.js';

let on = false;

export const caretBrowsing = () => on;

export function followCaretBrowsing() {
  host.onCaretBrowsing((browsing) => { on = browsing; });
}

// The keys brought the focus to `verse`: the caret goes there too, since WebKit moves it
// only for the Tab key's own focus.
export function caretTo(verse) {
  if (on) getSelection().collapse(verse, 0);
}
