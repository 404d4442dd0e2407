// The reading page: the chapter drawn in one Bible or two side by side, with the reader's marks,
// notes and the study notes; its look; moving between chapters.
import { $, el, fill, morph, icon, afterPaint, ENGLISH } from './dom.js';
import { library } from './library.js';
import { settings } from './store.js';
import { readable } from './search.js';
import { rangesOf } from './selection.js';
import { isColor, paintOf } from './colors.js';
import { openSettings } from './settings-panel.js';
import { sampleLacks, sampleOffer } from './bibles-dialog.js';
import { bookName, chapterNotes, comparing, missing, number, ownWords, placeLabel, shownIds } from './places.js';
import { countFootnotes, takeMarks, verseNode, verseSpan } from './verses.js';
import { closeTools, drawKeepingTools, openTools } from './verse-tools.js';
import { closeNote } from './note-popup.js';
import { drawingItself } from './changes.js';
import { shownPanel } from './panel-frame.js';

const page = $('page');
const darkScheme = matchMedia('(prefers-color-scheme: dark)');

const headings = (verse) => (verse?.h ?? []).map((h) => (typeof h === 'string' ? el('h2', null, h) : el('h2', { class: 'psalm-title' }, h.d)));

// Bibles whose notes are on their way: the chapter is drawn again once when they come.
const notesComing = new Set();

// The footnotes and cross references to draw with each verse of a Bible's chapter, by verse.
// The KJV's come in a file of their own: its chapter is drawn without them first, and again
// when they come.
function notesToShow(id, verses) {
  if (!settings.footnotes) return () => undefined;
  const { book, chapter } = settings.at;
  const found = library.extrasNow(id, book, chapter, 'f');
  if (!found) {
    if (!notesComing.has(id)) {
      notesComing.add(id);
      // Asked for once the chapter is on screen: the first paint waits for nothing more.
      afterPaint().then(() => library.extras(id, book, chapter, 'f')).then(() => {
        if (shownIds().includes(id)) drawKeepingTools(() => render({ keepScroll: true }));
      }, () => {}) // without its notes the chapter still reads; the next chapter asks again
        .finally(() => notesComing.delete(id));
    }
    return () => undefined;
  }
  const byVerse = new Map(verses.map((verse, i) => [verse, found[i]]));
  return (verse) => byVerse.get(verse);
}

function oneBible(verses, noted) {
  const scripture = el('div', { class: 'scripture', ...library.look(settings.main) });
  const notesOf = notesToShow(settings.main, verses);
  const count = { footnotes: 0 };
  let block = null;
  for (const verse of verses) {
    const heads = headings(verse);
    if (!block || heads.length || verse.p || settings.lines) {
      block = el('p', { class: verse.p === 'q' ? 'poem' : undefined });
      scripture.append(...heads, block);
    }
    block.append(verseSpan(verse, settings.main, noted, notesOf(verse), count));
    if (studyNote(verse.n)) block.append(noteButton(verse.n));
    block.append(' ');
    const boxes = myNotes(verse.n, noted);
    if (boxes.length) {
      scripture.append(...boxes);
      block = null;
    }
  }
  return scripture;
}

// Each verse of a chapter by its number, and a later one of the same number (a chapter printed
// twice in its source) by its number and how many came before it.
function byKey(verses) {
  const seen = new Map();
  return new Map(verses.map((verse) => {
    const before = seen.get(verse.n) ?? 0;
    seen.set(verse.n, before + 1);
    return [before ? `${verse.n}\n${before}` : verse.n, verse];
  }));
}

// A chapter side by side of more rows than this is drawn first around the verse it opens at
// (or its top), and the rest in the frame after, so the first screen waits for no more.
const FIRST_ROWS = { before: 16, after: 24 };

// The rows of `keys` to draw first when the chapter opens at verse `near`; all of them when
// `near` is null.
function rowsFirst(keys, near) {
  if (near === null || keys.length <= FIRST_ROWS.before + FIRST_ROWS.after) return [0, keys.length];
  const at = Math.max(0, keys.indexOf(near));
  const from = Math.max(0, at - FIRST_ROWS.before);
  return [from, Math.min(keys.length, at + FIRST_ROWS.after)];
}

// `near`: the verse to draw the first screen around (undefined: the chapter's top), leaving the
// rest for later; null: all.
function twoBibles(left, right, noted, near) {
  const leftBy = byKey(left);
  const rightBy = byKey(right);
  const keys = [...leftBy.keys()];
  const listed = new Set(keys);
  [...rightBy.keys()].forEach((key, i) => {
    if (listed.has(key)) return;
    keys.splice(i, 0, key);
    listed.add(key);
  });
  const absent = (verses, id, n, i) => {
    if (!sampleLacks(id, verses)) return el('span', { class: 'absent', ...ENGLISH }, missing({ from: n, to: n }));
    return i === 0 && sampleOffer();
  };
  const drawn = (id, verses) => ({ notesOf: notesToShow(id, verses), count: { footnotes: 0 } });
  const sides = { [settings.main]: drawn(settings.main, left), [settings.second]: drawn(settings.second, right) };
  // Each cell is named by its Bible, which a screen reader says as it enters it.
  const cell = (id, verses, verse, n, i) => el('div', {
    class: 'cell', ...library.look(id), 'data-version': library.get(id).short, role: 'group', 'aria-label': library.get(id).short,
  }, verse ? verseSpan(verse, id, noted, sides[id].notesOf(verse), sides[id].count) : absent(verses, id, n, i));
  const [from, to] = rowsFirst(keys, near);
  if (from > 0 || to < keys.length) restLeft = {};
  // The rows left for later still count their footnotes, so the numbers shown stay the same.
  for (const key of keys.slice(0, from)) {
    for (const [id, by] of [[settings.main, leftBy], [settings.second, rightBy]]) {
      if (by.has(key)) countFootnotes(sides[id].notesOf(by.get(key)), sides[id].count);
    }
  }
  return el('div', { class: 'scripture' }, keys.slice(from, to).map((key, j) => {
    const i = from + j;
    const [leftVerse, rightVerse] = [leftBy.get(key), rightBy.get(key)];
    const { n } = leftVerse ?? rightVerse;
    const leftCell = cell(settings.main, left, leftVerse, n, i);
    const rightCell = cell(settings.second, right, rightVerse, n, i);
    // a number's study note and the reader's notes go with its first row only
    const first = key === n;
    if (first && leftVerse && studyNote(n)) leftCell.append(noteButton(n));
    return el('div', { class: 'row' }, headings(leftVerse), leftCell, rightCell, first && myNotes(n, noted));
  }));
}

function studyNote(n) {
  if (!settings.notes) return undefined;
  const key = `${settings.at.book}.${settings.at.chapter}.${n}`;
  for (const id of shownIds()) {
    const text = library.notes[id]?.[key];
    if (text) return text;
  }
  return undefined;
}

// A study note opens after its verse's paragraph, or side by side after the row's second cell:
// found when pressed, since a drawing after a change may have kept the button and not them.
const studyPlace = (pressed) => pressed.closest('.row')?.querySelector(':scope > .cell + .cell') ?? pressed.closest('p');

function noteButton(n) {
  const id = `study-${n}`;
  const press = (event) => {
    const pressed = event.currentTarget;
    const holder = studyPlace(pressed);
    const shown = document.getElementById(id);
    if (shown) {
      shown.remove();
      pressed.setAttribute('aria-expanded', 'false');
      return;
    }
    pressed.setAttribute('aria-expanded', 'true');
    const kjv = !shownIds().includes('kjv') &&
      library.chapter('kjv', settings.at.book, settings.at.chapter).find((verse) => verse.n === n);
    holder.after(el('div', { class: 'study', id }, el('p', null, studyNote(n)),
      kjv && el('blockquote', ENGLISH, readable(kjv.t), ' ', el('span', { class: 'quiet' }, 'King James Version'))));
  };
  return el('button', { class: 'note-btn', type: 'button', id: `cta-page-study-${n}`, 'aria-expanded': 'false', 'aria-controls': id, onclick: press, ...ENGLISH },
    icon('info'), 'Study note');
}

function myNotes(n, noted) {
  return noted.filter((note) => note.text && number(note.to) === number(n)).map((note) => el('div', { class: 'my-note' },
    note.words ? el('b', null, `“${note.words.quote}” `) : note.from !== note.to && el('b', null, placeLabel(note), ' '),
    note.text));
}

// Words the reader marked are painted over the text as highlights, one style rule a colour.
const wordSheet = new CSSStyleSheet();
document.adoptedStyleSheets = [...document.adoptedStyleSheets, wordSheet];
const wordRules = new Set();
let painted = [];

// `noted`: the chapter's notes, looked up once for the whole drawing.
function paintWords(noted) {
  for (const name of painted) CSS.highlights.delete(name);
  painted = [];
  const byColor = new Map();
  const uncolored = [];
  for (const note of noted.filter((n) => n.words)) {
    if (note.color && !byColor.has(note.color)) byColor.set(note.color, []);
    (note.color ? byColor.get(note.color) : uncolored).push(...rangesOf(note, verseNode));
  }
  for (const [color, ranges] of byColor) {
    if (!isColor(color)) continue; // a colour from the file that no style may take
    const name = `mark-${color.replace('#', '')}`;
    if (!wordRules.has(name)) {
      wordSheet.insertRule(`::highlight(${name}) { background-color: ${paintOf(color)}; }`);
      wordRules.add(name);
    }
    CSS.highlights.set(name, new Highlight(...ranges));
    painted.push(name);
  }
  CSS.highlights.set('noted', new Highlight(...uncolored));
  painted.push('noted');
}

function pager() {
  const step = (by) => {
    const to = neighbour(by);
    if (!to) return el('span');
    const text = `${bookName(to.book)} ${to.chapter}`;
    const goThere = () => go(to);
    return by < 0
      ? el('button', { class: 'btn outlined', type: 'button', id: 'cta-page-previous', onclick: goThere }, icon('chevron-left'), text)
      : el('button', { class: 'btn outlined', type: 'button', id: 'cta-page-next', onclick: goThere }, text, icon('chevron-right'));
  };
  return el('nav', { class: 'pager', 'aria-label': 'Chapters' }, step(-1), step(1));
}

// The first verse still in view, to find again at the same height after drawing.
function holdPlace() {
  if (page.scrollTop <= 0) return () => {}; // at the top it stays there, with no layout asked for
  const top = page.getBoundingClientRect().top;
  const verse = [...page.querySelectorAll('.v')].find((v) => v.getBoundingClientRect().bottom > top + 40);
  if (!verse) return null;
  const n = verse.dataset.verse;
  const before = verse.getBoundingClientRect().top;
  return () => {
    const again = verseNode(n);
    if (again) page.scrollTop += again.getBoundingClientRect().top - before;
    else page.scrollTop = 0;
  };
}

// What the page shows, and a token while rows of it are left to draw.
let drawnKey = '';
let restLeft = null;

// The rows left out are drawn after the first screen is painted, the place held as they come;
// at once when the page is to be printed.
function drawRest() {
  if (!restLeft) return;
  restLeft = null;
  drawKeepingTools(() => render({ keepScroll: true }));
}
addEventListener('beforeprint', drawRest);

export function render({ show, keepScroll } = {}) {
  if (library.opening(shownIds())) return; // drawn when the Bible has come, a change of the library
  const { book, chapter } = settings.at;
  const name = bookName(book);
  const key = [settings.main, comparing() && settings.second, book, chapter].join(' ');
  const near = keepScroll || key === drawnKey ? null : show?.from;
  restLeft = null;
  const restore = keepScroll ? holdPlace() : null;
  const left = library.chapter(settings.main, book, chapter);
  const right = comparing() ? library.chapter(settings.second, book, chapter) : [];
  closeTools();
  closeNote();
  fill($('place'), ownWords(`${name} ${chapter}`));
  document.title = `${name} ${chapter} · Velmora Bible Reader`;
  $('cta-bar-compare').setAttribute('aria-pressed', String(settings.compare));
  $('cta-bar-previous').disabled = !neighbour(-1);
  $('cta-bar-next').disabled = !neighbour(1);
  const noted = chapterNotes();
  const two = comparing();
  const scripture = left.length || right.length
    ? (two ? twoBibles(left, right, noted, near) : oneBible(left, noted))
    : sampleLacks(settings.main, left) ? el('div', { class: 'scripture' }, sampleOffer())
    : el('p', { class: 'status' }, `${library.get(settings.main).name} does not have this chapter. Choose another Bible in Settings.`);
  // What is the same as before stays, so a change to one verse lays out and paints only it. The
  // sheet is a region named by its chapter: another chapter's is a new one, whose name a screen
  // reader reads afresh (WebKitGTK tells it of no change of name).
  morph(page, el('div', null, el('div', { class: two ? 'sheet two' : 'sheet', role: 'region', 'aria-label': `${name} ${chapter}` },
    el('h1', { class: 'chapter-title', ...library.look(settings.main) }, `${name} ${chapter}`),
    two && el('div', { class: 'heads', 'aria-hidden': 'true' }, shownIds().map((id) => el('span', null, library.get(id).short))),
    scripture,
    pager())), takeMarks);
  drawnKey = key;
  const token = restLeft;
  if (token) afterPaint().then(() => token === restLeft && drawRest());
  paintWords(noted);
  if (restore) restore();
  else page.scrollTop = 0;
  const target = show?.from && verseNode(show.from);
  if (target) {
    target.scrollIntoView({ block: 'center' });
    openTools(show);
  }
}

function applyLook() {
  const root = document.documentElement;
  root.dataset.theme = settings.theme === 'auto' ? (darkScheme.matches ? 'dark' : 'light') : settings.theme;
  root.dataset.font = settings.font;
  root.style.setProperty('--reading-size', `${settings.size}px`);
}

// The look set to follow the system's changes with it.
export const followSystemLook = () => darkScheme.addEventListener('change', applyLook);

export function refresh() {
  if (!library.bibles.has(settings.main)) settings.save({ main: 'nya' });
  if (!library.bibles.has(settings.second)) settings.save({ second: 'kjv' });
  if (!library.book(settings.main, settings.at.book)) {
    settings.save({ at: { book: library.get(settings.main).books[0].code, chapter: 1 } });
  }
  applyLook();
  render({ keepScroll: true });
}

function neighbour(by) {
  const books = library.get(settings.main).books;
  const i = books.findIndex((book) => book.code === settings.at.book);
  if (i < 0) return null;
  const chapter = settings.at.chapter + by;
  if (chapter < 1) return i > 0 ? { book: books[i - 1].code, chapter: books[i - 1].chapters.length } : null;
  if (chapter > books[i].chapters.length) return i < books.length - 1 ? { book: books[i + 1].code, chapter: 1 } : null;
  return { book: books[i].code, chapter };
}

// To the next chapter (`by` 1) or the one before (-1), where there is one.
export function stepChapter(by) {
  const to = neighbour(by);
  if (to) go(to);
}

// `keepFocus`: the focus stays on what went there (the bar's back button pressed again and again).
export function go(to, { keepPanel = false, keepFocus = false } = {}) {
  drawingItself(() => settings.save({ at: { book: to.book, chapter: to.chapter } }));
  render({ show: to.from ? { ...to, to: to.to ?? to.from } : undefined });
  if (keepPanel) return;
  if (shownPanel() === 'settings') openSettings(); // its audio link follows the chapter
  if (!to.from && !keepFocus) page.focus({ preventScroll: true });
}
