// Choosing words by keys. "Choose words" puts a caret in the open verse: the arrows move it (Ctrl
// by words), Shift with them chooses, Enter opens the tools on the chosen words as a drag would,
// Escape goes back. The caret and the choice are painted, which a screen reader cannot see, so
// each move is spoken: the word at the caret, or the words chosen.
import { $, say, announce } from './dom.js';
import { WORD, chosenWords, letters, pointAt } from './selection.js';
import { caretBrowsing } from './caret-browsing.js';

const page = $('page');

let choosing = null; // { verse, text, anchor, focus }, counted in letters as selection.js counts them

// A verse's text as the caret counts it.
export const lettersOf = (verse) => [...letters(verse)].map((piece) => piece.data).join('');

export const isChoosingIn = (element) => Boolean(choosing) && element === choosing.verse;

function wordEdge(text, from, by) {
  let i = from;
  const letterAt = (at) => WORD.test(text[by < 0 ? at - 1 : at] ?? '');
  const inside = (at) => (by < 0 ? at > 0 : at < text.length);
  while (inside(i) && !letterAt(i)) i += by;
  while (inside(i) && letterAt(i)) i += by;
  return i;
}

function showChoice() {
  const { verse, anchor, focus } = choosing;
  const [from, to] = [Math.min(anchor, focus), Math.max(anchor, focus, Math.min(anchor + 1, choosing.text.length))];
  const start = pointAt(verse, from);
  const end = pointAt(verse, to);
  if (!start || !end) return;
  const range = document.createRange();
  range.setStart(start.node, start.offset);
  range.setEnd(end.node, end.offset);
  CSS.highlights.set(anchor === focus ? 'caret' : 'chosen', new Highlight(range));
  CSS.highlights.delete(anchor === focus ? 'chosen' : 'caret');
}

// The word the caret is in or before, else the mark or space it is on.
function wordAt(text, at) {
  let start = at;
  let end = at;
  while (start > 0 && WORD.test(text[start - 1])) start -= 1;
  while (end < text.length && WORD.test(text[end])) end += 1;
  const word = text.slice(start, end);
  if (word) return word;
  const sign = text[at] ?? '';
  return sign.trim() ? sign : 'space';
}

function speakChoice() {
  const { text, anchor, focus } = choosing;
  const chosen = text.slice(Math.min(anchor, focus), Math.max(anchor, focus)).trim();
  announce(anchor === focus || !chosen ? wordAt(text, focus) : `${chosen}, chosen`);
}

// In a right-to-left verse ArrowLeft goes on through the text, as it goes on on the screen.
const onward = (verse, key) => (key === 'ArrowRight') === (getComputedStyle(verse).direction !== 'rtl');

export function stopChoosing() {
  if (!choosing) return;
  CSS.highlights.delete('caret');
  CSS.highlights.delete('chosen');
  choosing = null;
}

// Puts the caret at the start of `verse`, whose letters (`lettersOf`) are `text`, not none.
// With the window's own caret (a screen reader running) the caret and the choice are that
// caret and its selection, which the screen reader reads as they move; Enter takes them.
export function startChoosing(verse, text) {
  verse.focus();
  if (caretBrowsing()) getSelection().collapse(verse, 0);
  else {
    choosing = { verse, text, anchor: 0, focus: 0 };
    showChoice();
  }
  say('Move with the arrow keys, choose with Shift and the arrows, then press Enter.');
}

// Moves the caret or the choice by the key pressed, or ends the choice: then answers what the
// verse tools open on and which of their buttons takes the focus. Other keys are left to the page.
export function chooseByKey(event) {
  const { text } = choosing;
  let ended;
  if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    const by = onward(choosing.verse, event.key) ? 1 : -1;
    const to = event.ctrlKey ? wordEdge(text, choosing.focus, by) : Math.max(0, Math.min(text.length, choosing.focus + by));
    choosing.focus = to;
    if (!event.shiftKey) choosing.anchor = to;
    showChoice();
    speakChoice();
  } else if (event.key === 'Home' || event.key === 'End') {
    choosing.focus = event.key === 'Home' ? 0 : text.length;
    if (!event.shiftKey) choosing.anchor = choosing.focus;
    showChoice();
    speakChoice();
  } else if (event.key === 'Enter' || event.key === ' ') {
    const { verse, anchor, focus } = choosing;
    const [start, end] = [pointAt(verse, Math.min(anchor, focus)), pointAt(verse, Math.max(anchor, focus))];
    getSelection().setBaseAndExtent(start.node, start.offset, end.node, end.offset);
    stopChoosing();
    const words = chosenWords(page, verse.dataset.bible);
    getSelection().removeAllRanges();
    ended = words ? { target: words, focus: 'cta-verse-note' } : { target: { from: verse.dataset.verse }, focus: 'cta-verse-words' };
    announce(words?.words ? `Verse tools for “${words.words.quote}”` : 'Verse tools for the whole verse');
  } else if (event.key === 'Escape') {
    const n = choosing.verse.dataset.verse;
    stopChoosing();
    ended = { target: { from: n }, focus: 'cta-verse-words' };
  } else {
    return undefined;
  }
  event.preventDefault();
  event.stopPropagation(); // the page's own keys (the chapter keys, Escape) wait
  return ended;
}

