// The reader's presses on the chapter: a note's caller opens its note, a click or Enter on a
// verse opens its tools, with Shift over a run of verses; a drag or the keys choose words; a
// focus the keys moved stays in view.
import { $ } from './dom.js';
import { settings } from './store.js';
import { chosenWords, rangesOf } from './selection.js';
import { chapterNotes, comparing, covers, number } from './places.js';
import { verseNode } from './verses.js';
import { closeTools, openTools, toolsOpenOn } from './verse-tools.js';
import { chooseByKey, isChoosingIn, stopChoosing } from './word-choice.js';
import { openNote } from './note-popup.js';
import { caretVerse } from './caret-browsing.js';

const page = $('page');
const tools = $('tools');

// The page scrolls a focused verse or button out from under the verse tools and the Bible names.
function keepClear(element) {
  const box = element.getBoundingClientRect();
  const heads = page.querySelector('.heads');
  const top = Math.max(page.getBoundingClientRect().top, heads?.getBoundingClientRect().bottom ?? 0);
  const bottom = tools.hidden ? page.getBoundingClientRect().bottom : tools.getBoundingClientRect().top;
  const margin = 8;
  if (box.bottom > bottom - margin) page.scrollTop += Math.min(box.bottom - bottom + margin, box.top - top - margin);
  else if (box.top < top + margin) page.scrollTop -= top + margin - box.top;
}

// The Bible the reader works in, by pointer or keys; side by side a drag stays in its column.
function workIn(bible) {
  page.dataset.column = bible;
  page.dataset.side = comparing() && bible === settings.second ? 'second' : 'first';
}

// The note on marked words under the pointer, if any.
function wordsAt(verse, x, y) {
  const position = document.caretPositionFromPoint?.(x, y);
  if (!position || !verse.contains(position.offsetNode)) return null;
  return chapterNotes().find((note) => note.words?.bible === verse.dataset.bible &&
    rangesOf(note, verseNode).some((range) => range.isPointInRange(position.offsetNode, position.offset))) ?? null;
}

// A press on a verse: Shift stretches the open run of verses to it, marked words under the
// pointer open their note, a press on the open verse closes it (narrows a run to it), and else
// the shortest note on the verse opens, or the verse alone.
function pick(verse, event) {
  const open = toolsOpenOn();
  const n = verse.dataset.verse;
  if (event?.shiftKey && open && !open.words) {
    const ends = [open.from, open.to, n].sort((a, b) => number(a) - number(b));
    openTools({ from: ends[0], to: ends[2] });
    return;
  }
  const word = event && 'clientX' in event ? wordsAt(verse, event.clientX, event.clientY) : null;
  if (word && word.words.quote !== open?.words?.quote) {
    openTools(word);
    return;
  }
  if (open && !open.words && covers(open, n)) {
    if (open.from === open.to) closeTools();
    else openTools({ from: n });
    return;
  }
  const span = (note) => number(note.to) - number(note.from);
  const shortest = chapterNotes().filter((note) => !note.words && covers(note, n))
    .reduce((best, note) => (!best || span(note) < span(best) ? note : best), null);
  openTools(shortest ?? { from: n });
}

// Clicks, keys and dragged selections on the verses of the chapter.
export function takeVersePresses() {
  // Shift pressed while whole verses are open extends the run of verses (pick); WebKit would
  // also extend the text selection from the last click, which must not turn into chosen words.
  let runOfVerses = false;
  page.addEventListener('pointerdown', (event) => {
    const cell = event.target.closest?.('.cell');
    const verse = cell ? cell.querySelector('.v') : event.target.closest?.('.v');
    workIn(verse?.dataset.bible ?? settings.main);
    const open = toolsOpenOn();
    runOfVerses = event.shiftKey && Boolean(open) && !open.words;
  });
  page.addEventListener('mousedown', (event) => { if (runOfVerses) event.preventDefault(); });
  document.addEventListener('pointerup', () => setTimeout(() => {
    const run = runOfVerses;
    runOfVerses = false;
    const selection = getSelection();
    if (!selection?.anchorNode || !page.contains(selection.anchorNode)) return;
    if (run) {
      selection.removeAllRanges();
      return;
    }
    const words = chosenWords(page, page.dataset.column || settings.main);
    if (words) openTools(words);
  }, 0));
  page.addEventListener('click', (event) => {
    const caller = event.target.closest?.('.note-call');
    if (caller) {
      openNote(caller);
      return;
    }
    const verse = event.target.closest?.('.v');
    if (verse && (getSelection().isCollapsed || event.shiftKey)) pick(verse, event);
  });
  // Only a focus the keys moved: a click must not scroll the page under the pointer.
  page.addEventListener('focusin', (event) => {
    if (event.target === page || !event.target.matches(':focus-visible')) return;
    keepClear(event.target);
  });
  page.addEventListener('focusout', (event) => { if (isChoosingIn(event.target)) stopChoosing(); });
  page.addEventListener('keydown', (event) => {
    if (isChoosingIn(event.target)) {
      const ended = chooseByKey(event);
      if (ended) openTools(ended.target, ended.focus);
      return;
    }
    if (!event.target.matches?.('.v') || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    pickByKey(event.target);
  });
  // Enter where the window's caret is opens the tools on its verse, or on the words chosen
  // with Shift and the arrows, as a drag would.
  document.addEventListener('keydown', (event) => {
    const verse = (event.key === 'Enter' || event.key === ' ') && !event.ctrlKey && !event.altKey && caretVerse();
    if (!verse) return;
    event.preventDefault();
    const words = chosenWords(page, verse.dataset.bible);
    if (!words) {
      pickByKey(verse);
      return;
    }
    workIn(verse.dataset.bible);
    getSelection().collapseToEnd();
    openTools(words, 'cta-verse-note');
  });
}

function pickByKey(verse) {
  workIn(verse.dataset.bible);
  pick(verse);
  if (!tools.hidden) tools.querySelector('button')?.focus();
}

