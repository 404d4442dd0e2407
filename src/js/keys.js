// The page's own keys, taken wherever the focus is but in a dialog: Escape closes the verse tools
// or the panel, Tab goes between the open verse and its tools, Ctrl+F to the search box, F6 to
// the next region, the arrows to the next chapter (unless the window moves a caret through the
// page), Alt+Left and Alt+Right (and the mouse's back and forward buttons) back and forward.
import { $ } from './dom.js';
import { stepChapter } from './reading-page.js';
import { step } from './history.js';
import { closeToVerse, tabAroundTools, toolsOpenOn } from './verse-tools.js';
import { closePanel, nextRegion, shownPanel } from './panel-frame.js';
import { caretBrowsing } from './caret-browsing.js';

const page = $('page');

export function onKey(event) {
  const backOrForward = event.altKey && !event.ctrlKey && !event.shiftKey && (event.key === 'ArrowLeft' || event.key === 'ArrowRight');
  if (backOrForward) event.preventDefault(); // the web view's own way back would leave the page
  if (document.querySelector('dialog[open]')) return;
  if (backOrForward) {
    step(event.key === 'ArrowLeft' ? -1 : 1);
    return;
  }
  if (event.key === 'Escape') {
    if (toolsOpenOn()) {
      closeToVerse();
    } else if (shownPanel()) {
      closePanel();
    }
  } else if (event.code === 'Tab' && !event.altKey && !event.ctrlKey && toolsOpenOn()) {
    // by its code: WebKitGTK names Shift+Tab's key "Unidentified".
    if (tabAroundTools(event)) event.preventDefault();
  } else if (event.ctrlKey && (event.key === 'f' || event.key === 'F')) {
    event.preventDefault();
    $('query').select();
  } else if (event.key === 'F6') {
    event.preventDefault();
    nextRegion(event.shiftKey ? -1 : 1);
  } else if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && !event.altKey && !event.ctrlKey && !event.shiftKey &&
    !caretBrowsing() && page.contains(document.activeElement) && !document.activeElement.closest('input, textarea, select')) {
    // only on the page: on a button of the bar or the panel the keys are the button's, and
    // with a caret in the page they are the caret's
    stepChapter(event.key === 'ArrowLeft' ? -1 : 1);
  }
}

// Back (-1) or forward (1) in the history, though not behind an open dialog.
export function stepOutsideDialogs(by) {
  if (!document.querySelector('dialog[open]')) step(by);
}

// The mouse's back (button 3) and forward (4) buttons as a browser reports them; the browser's
// own navigation is kept off. The reader's window reports them itself (host.onHistoryStep).
export function onMouseButton(event) {
  if (event.button !== 3 && event.button !== 4) return;
  event.preventDefault();
  if (event.type === 'mouseup') stepOutsideDialogs(event.button === 3 ? -1 : 1);
}
