// The way back: the places the reader jumped from (a search hit, a typed reference, the picker,
// a study's passage, a note in the notes panel, a cross reference through `visit`), each with
// the verse that was open and where the page was scrolled, and the places gone back from. Kept
// in memory while the reader runs.
import { $ } from './dom.js';
import { settings } from './store.js';
import { verseNode } from './verses.js';
import { toolsOpenOn } from './verse-tools.js';
import { go } from './reading-page.js';

const page = $('page');
const behind = [];
const ahead = [];

// The first verse in view and its height below the page's top, so the same words come back
// even when the page was laid out anew meanwhile (another width, the panel, two Bibles).
function scrollPlace() {
  if (page.scrollTop <= 0) return null;
  const top = page.getBoundingClientRect().top;
  const verse = [...page.querySelectorAll('.v')].find((v) => v.getBoundingClientRect().bottom > top);
  return verse ? { verse: verse.dataset.verse, below: verse.getBoundingClientRect().top - top } : { scrollTop: page.scrollTop };
}

// Where the reader is now: the chapter, the verse the tools are open on, the scroll place.
function here() {
  const open = toolsOpenOn();
  const place = { book: settings.at.book, chapter: settings.at.chapter };
  if (open) Object.assign(place, { from: open.from, to: open.to }, open.words && { words: open.words });
  return { place, scroll: scrollPlace() };
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

function showButtons() {
  $('cta-bar-back').disabled = behind.length === 0;
  $('cta-bar-forward').disabled = ahead.length === 0;
}

// Goes to `to` as `go` does, as a step in the history. Stepping chapter by chapter (the bar's
// arrows, the pager, the arrow keys) calls `go` itself: each chapter a step would bury the
// places the reader jumped from.
export function visit(to, options) {
  const left = here();
  if (!same(left, behind.at(-1))) behind.push(left);
  ahead.length = 0;
  go(to, options);
  showButtons();
}

function show({ place, scroll }) {
  go(place, { keepFocus: true });
  if (scroll?.verse) {
    const verse = verseNode(scroll.verse);
    if (verse) page.scrollTop += verse.getBoundingClientRect().top - page.getBoundingClientRect().top - scroll.below;
  } else {
    page.scrollTop = scroll?.scrollTop ?? 0;
  }
}

// One step back (`by` -1) or forward (1), where there is one; whether it went.
export function step(by) {
  const [from, to] = by < 0 ? [behind, ahead] : [ahead, behind];
  if (!from.length) return false;
  to.push(here());
  show(from.pop());
  showButtons();
  return true;
}
