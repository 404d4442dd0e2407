// Whether the window moves a caret through the page, as it does while a screen reader runs:
// the arrows are then the caret's. WebKit takes the focus off a verse as its caret moves (it
// keeps it only on links and fields), so the verse the screen reader reads is the caret's.
import { host } from './host.js';

let on = false;

export const caretBrowsing = () => on;

export function followCaretBrowsing() {
  host.onCaretBrowsing((browsing) => { on = browsing; });
  // The focus came to a verse (Tab, F6, a search hit): the caret reads on from there.
  document.getElementById('page').addEventListener('focusin', (event) => {
    if (event.target.matches('.v')) caretTo(event.target);
  });
}

// Moving the caret takes the focus off the verse; it is put back, so that Tab still goes on
// from the verse (to its tools, when they are open).
function caretTo(verse) {
  if (!on || verse.contains(getSelection().focusNode)) return;
  getSelection().collapse(verse, 0);
  if (document.activeElement !== verse) verse.focus({ preventScroll: true });
}

// The verse of the page holding the window's caret, while it has one and nothing else has the
// focus; else nothing.
export function caretVerse() {
  if (!on || document.activeElement !== document.body) return null;
  const node = getSelection().focusNode;
  const verse = (node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement)?.closest('.v');
  return verse && document.getElementById('page').contains(verse) ? verse : null;
}
