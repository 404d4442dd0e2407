// The reading page: start-up, the drawn chapter, moving around, the verse tools, the bar,
// the picker, the panel frame and the keys.
import { host } from './host.js';
import { $, el, fill, morph, icon, button, say, errorText, ENGLISH } from './dom.js';
import { ui } from './ui.js';
import { library, builtInIds } from './library.js';
import { settings, notes, studies, loadStore, trouble } from './store.js';
import { isNewTestament } from './usfm.js';
import { findReference, readable } from './search.js';
import { WORD, chosenWords, letters, pointAt, rangesOf } from './selection.js';
import { COLORS, isColor, isCustom, nameOf, ownColors, paintOf, remember } from './colors.js';
import { about, folderMissing, openSettings, checkForUpdate, showUpdate } from './settings-panel.js';
import { openSearch } from './search-panel.js';
import { openNotes, openSharedText, studyTexts } from './notes-panel.js';
import { openStudies } from './studies-panel.js';
import { sampleLacks, sampleOffer } from './bibles-dialog.js';
import { at, bookName, chapterNotes, comparing, covers, label, missing, number, ownWords, passage, placeLabel, shownIds } from './places.js';
import { markOpen, takeMarks, verseNode, verseSpan } from './verses.js';
import { closePanel, nextRegion, rebuildOnChange, rebuildOpenPanel, showPanel, shownPanel, togglePanel } from './panel-frame.js';
import { drawingItself, followChanges } from './changes.js';

export { showPanel }; // as tests call it on the page

const page = $('page');
const tools = $('tools');
const darkScheme = matchMedia('(prefers-color-scheme: dark)');

// ——— Drawing ———

const headings = (verse) => (verse?.h ?? []).map((h) => (typeof h === 'string' ? el('h2', null, h) : el('h2', { class: 'psalm-title' }, h.d)));

function oneBible(verses, noted) {
  const scripture = el('div', { class: 'scripture', ...library.look(settings.main) });
  let block = null;
  for (const verse of verses) {
    const heads = headings(verse);
    if (!block || heads.length || verse.p || settings.lines) {
      block = el('p', { class: verse.p === 'q' ? 'poem' : undefined });
      scripture.append(...heads, block);
    }
    block.append(verseSpan(verse, settings.main, noted));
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

function twoBibles(left, right, noted) {
  const firstOf = (verses) => {
    const found = new Map();
    for (const verse of verses) if (!found.has(verse.n)) found.set(verse.n, verse);
    return found;
  };
  const leftBy = firstOf(left);
  const rightBy = firstOf(right);
  const numbers = left.map((verse) => verse.n);
  const listed = new Set(numbers);
  right.forEach((verse, i) => {
    if (listed.has(verse.n)) return;
    numbers.splice(i, 0, verse.n);
    listed.add(verse.n);
  });
  const absent = (verses, id, n, i) => {
    if (!sampleLacks(id, verses)) return el('span', { class: 'absent', ...ENGLISH }, missing({ from: n, to: n }));
    return i === 0 && sampleOffer();
  };
  const cell = (id, verses, verse, n, i) => el('div', { class: 'cell', ...library.look(id), 'data-version': library.get(id).short },
    verse ? verseSpan(verse, id, noted) : absent(verses, id, n, i));
  return el('div', { class: 'scripture' }, numbers.map((n, i) => {
    const leftCell = cell(settings.main, left, leftBy.get(n), n, i);
    const rightCell = cell(settings.second, right, rightBy.get(n), n, i);
    if (leftBy.has(n) && studyNote(n)) leftCell.append(noteButton(n));
    return el('div', { class: 'row' }, headings(leftBy.get(n)), leftCell, rightCell, myNotes(n, noted));
  }));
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

export function render({ show, keepScroll } = {}) {
  const { book, chapter } = settings.at;
  const name = bookName(book);
  const restore = keepScroll ? holdPlace() : null;
  const left = library.chapter(settings.main, book, chapter);
  const right = comparing() ? library.chapter(settings.second, book, chapter) : [];
  closeTools();
  fill($('place'), ownWords(`${name} ${chapter}`));
  document.title = `${name} ${chapter} · Velmora Bible Reader`;
  $('cta-bar-compare').setAttribute('aria-pressed', String(settings.compare));
  $('cta-bar-previous').disabled = !neighbour(-1);
  $('cta-bar-next').disabled = !neighbour(1);
  const noted = chapterNotes();
  const two = comparing();
  const scripture = left.length || right.length
    ? (two ? twoBibles(left, right, noted) : oneBible(left, noted))
    : sampleLacks(settings.main, left) ? el('div', { class: 'scripture' }, sampleOffer())
    : el('p', { class: 'status' }, `${library.get(settings.main).name} does not have this chapter. Choose another Bible in Settings.`);
  // What is the same as before stays, so a change to one verse lays out and paints only it.
  morph(page, el('div', null, el('div', { class: two ? 'sheet two' : 'sheet' },
    el('h1', { class: 'chapter-title', ...library.look(settings.main) }, `${name} ${chapter}`),
    two && el('div', { class: 'heads', 'aria-hidden': 'true' }, shownIds().map((id) => el('span', null, library.get(id).short))),
    scripture,
    pager())), takeMarks);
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
function stepChapter(by) {
  const to = neighbour(by);
  if (to) go(to);
}

export function go(to, { keepPanel = false } = {}) {
  drawingItself(() => settings.save({ at: { book: to.book, chapter: to.chapter } }));
  render({ show: to.from ? { ...to, to: to.to ?? to.from } : undefined });
  if (keepPanel) return;
  if (shownPanel() === 'settings') openSettings(); // its audio link follows the chapter
  if (!to.from) page.focus({ preventScroll: true });
}

// ——— Verse tools ———

let open = null; // the place the tools are open on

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

// Tools closed and opened again in one go (a change drawing the chapter again, another verse
// chosen) stay where they are instead of rising in again.
let shownJustNow = false;

function closeTools() {
  if (!tools.hidden) {
    shownJustNow = true;
    queueMicrotask(() => { shownJustNow = false; });
  }
  open = null;
  tools.hidden = true;
  tools.parentElement.hidden = true; // the landmark around them, only while they show
  tools.replaceChildren();
  CSS.highlights.delete('chosen');
  for (const verse of page.querySelectorAll('.v.is-open')) markOpen(verse, false);
}

export function openTools(target, focus) {
  const place = { ...at(), from: target.from, to: target.to ?? target.from };
  if (target.words) place.words = target.words;
  closeTools();
  open = place;
  const note = notes.at(place) ?? {};
  const ranges = place.words ? rangesOf(place, verseNode) : [];
  if (ranges.length) CSS.highlights.set('chosen', new Highlight(...ranges));
  else for (const verse of page.querySelectorAll('.v')) if (covers(place, verse.dataset.verse)) markOpen(verse, true);
  fill(tools, toolsBar(place, note));
  tools.classList.toggle('steady', shownJustNow);
  tools.hidden = false;
  tools.parentElement.hidden = false;
  if (focus) $(focus)?.focus();
}

// Closes the tools and gives the focus back to the first verse they were open on.
function closeToVerse() {
  const first = open.from;
  closeTools();
  verseNode(first)?.focus();
}

// The verse tools for `place` and its note: highlight colours, the note form and the buttons.
function toolsBar(place, note) {
  // Saves the change to the note, which draws the chapter again, and opens the tools again.
  const apply = (focus, change) => {
    notes.save(place, change);
    openTools(place, focus);
  };
  const form = noteForm(note, (text) => apply('cta-verse-note', { text }));
  // Live, but not a status: a status's words are not the button's name in Chromium.
  const copyStatus = el('span', { 'aria-live': 'polite' }, 'Copy');
  return [
    el('span', { class: 'ref' }, placeLabel(place)),
    highlightSwatches(note, apply),
    nextVerseButton(place),
    !place.words && button('cta-verse-words', 'Choose words', () => startChoosing(place), { class: 'btn', title: 'Choose words with the arrow keys' }),
    button('cta-verse-note', 'Note', () => {
      form.hidden = !form.hidden;
      if (!form.hidden) $('note').focus();
    }, { icon: 'square-pen', class: 'btn' }),
    button('cta-verse-save', note.saved ? 'Saved' : 'Save', () => apply('cta-verse-save', { saved: !note.saved }),
      { icon: 'bookmark', class: 'btn', 'aria-pressed': String(Boolean(note.saved)) }),
    el('button', { class: 'btn', type: 'button', id: 'cta-verse-copy', onclick: () => copy(place, copyStatus) }, icon('copy'), copyStatus),
    button('cta-verse-study', 'Study', () => openStudies({ add: place }), { icon: 'book-open', class: 'btn', title: 'Add to a Bible study' }),
    el('button', {
      class: 'btn icon-only', type: 'button', id: 'cta-verse-close', 'aria-label': 'Close verse tools', title: 'Close',
      onclick: () => {
        getSelection()?.removeAllRanges();
        closeToVerse();
      },
    }, icon('x')),
    form,
  ];
}

// ——— Choosing words by keys ———
// "Choose words" puts a caret in the open verse: the arrows move it (Ctrl by words), Shift with
// them chooses, Enter opens the tools on the chosen words as a drag would, Escape goes back.

let choosing = null; // { verse, text, anchor, focus }, counted in letters as selection.js counts them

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

function stopChoosing() {
  if (!choosing) return;
  CSS.highlights.delete('caret');
  CSS.highlights.delete('chosen');
  choosing = null;
}

function startChoosing(place) {
  const verse = verseNode(place.from, page.dataset.column || settings.main) ?? verseNode(place.from);
  const text = verse ? [...letters(verse)].map((piece) => piece.data).join('') : '';
  if (!text) return; // a verse with no words has none to choose
  closeTools();
  choosing = { verse, text, anchor: 0, focus: 0 };
  verse.focus();
  showChoice();
  say('Move with the arrow keys, choose with Shift and the arrows, then press Enter.');
}

function chooseByKey(event) {
  const { text } = choosing;
  if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    const by = event.key === 'ArrowLeft' ? -1 : 1;
    const to = event.ctrlKey ? wordEdge(text, choosing.focus, by) : Math.max(0, Math.min(text.length, choosing.focus + by));
    choosing.focus = to;
    if (!event.shiftKey) choosing.anchor = to;
    showChoice();
  } else if (event.key === 'Home' || event.key === 'End') {
    choosing.focus = event.key === 'Home' ? 0 : text.length;
    if (!event.shiftKey) choosing.anchor = choosing.focus;
    showChoice();
  } else if (event.key === 'Enter' || event.key === ' ') {
    const { verse, anchor, focus } = choosing;
    const [start, end] = [pointAt(verse, Math.min(anchor, focus)), pointAt(verse, Math.max(anchor, focus))];
    getSelection().setBaseAndExtent(start.node, start.offset, end.node, end.offset);
    stopChoosing();
    const words = chosenWords(page, verse.dataset.bible);
    getSelection().removeAllRanges();
    if (words) openTools(words, 'cta-verse-note');
    else openTools({ from: verse.dataset.verse }, 'cta-verse-words');
  } else if (event.key === 'Escape') {
    const n = choosing.verse.dataset.verse;
    stopChoosing();
    openTools({ from: n }, 'cta-verse-words');
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation(); // the page's own keys (the chapter keys, Escape) wait
}

// The colours a note can take (the fixed ones, then the reader's own) and the chooser of a new one.
function highlightSwatches(note, apply) {
  const choose = (color, focus) => {
    // the note's save right after draws the chapter with both
    if (isCustom(color)) drawingItself(() => settings.save({ colors: remember(settings.colors, color) }));
    apply(focus, { color: note.color === color ? null : color });
  };
  const swatch = (color) => {
    const id = `cta-verse-${isCustom(color) ? `custom-${color.slice(1)}` : color}`;
    const pressed = note.color === color;
    const name = `Highlight ${nameOf(color).toLowerCase()}`;
    return el('button', {
      class: 'swatch', type: 'button', id, 'aria-pressed': String(pressed), 'aria-label': name,
      title: pressed ? 'Remove highlight' : name, style: `--c: ${paintOf(color)}`, onclick: () => choose(color, id),
    }, el('i'));
  };
  const own = [...new Set([isCustom(note.color) && note.color, ...ownColors(settings.colors)].filter(Boolean))].slice(0, 4);
  const chooser = el('input', { type: 'color', id: 'custom-color', tabindex: '-1', 'aria-hidden': 'true', value: own[0] ?? '#e05a9c',
    onchange: (event) => choose(event.target.value, 'cta-verse-pick') });
  // The colour input sits beside its button, not in it: a control inside a control is unreadable.
  const pickOwn = el('span', { class: 'pick-own' }, el('button', {
    class: 'swatch pick', type: 'button', id: 'cta-verse-pick', 'aria-label': 'Choose your own highlight color',
    title: 'Choose your own color',
    onclick: () => {
      if (chooser.showPicker) chooser.showPicker();
      else chooser.click();
    },
  }, el('i', null, icon('plus'))), chooser);
  return el('span', { class: 'swatches', role: 'group', 'aria-label': 'Highlight colors' },
    COLORS.map(([color]) => swatch(color)), own.map(swatch), pickOwn);
}

// Takes the next verse into whole verses; nothing for words or after the chapter's last verse.
function nextVerseButton(place) {
  const next = !place.words && library.chapter(settings.main, place.book, place.chapter).find((v) => number(v.n) > number(place.to));
  return next && button('cta-verse-more', 'Verse', () => openTools({ ...place, to: next.n }, 'cta-verse-more'),
    { icon: 'plus', class: 'btn', title: 'Include the next verse' });
}

// The hidden form that writes the note's text; `save` takes the text written.
function noteForm(note, save) {
  const noteText = el('textarea', { id: 'note', class: 'text-input', rows: '3' });
  noteText.value = note.text ?? '';
  const form = el('form', {
    class: 'note-form', hidden: true,
    onsubmit: (event) => { event.preventDefault(); save(noteText.value.trim()); },
  }, el('label', { for: 'note' }, 'My note'), noteText,
  el('div', { class: 'actions' },
    el('button', { class: 'btn solid', type: 'submit', id: 'cta-note-save' }, 'Save note'),
    button('cta-note-cancel', 'Cancel', () => { form.hidden = true; $('cta-verse-note').focus(); })));
  return form;
}

async function copy(place, status) {
  let text;
  if (place.words) {
    const id = place.words.bible;
    text = `“${place.words.quote}”\n${label(place, id)} (${library.get(id).name})`;
  } else {
    text = shownIds().flatMap((id) => {
      const verses = passage(place, id);
      if (!verses.length) return [];
      const body = verses.length > 1 ? verses.map((v) => `${v.n} ${v.text}`).join(' ') : verses[0].text;
      return [`${body}\n${label(place, id)} (${library.get(id).name})`];
    }).join('\n\n');
  }
  try {
    await navigator.clipboard.writeText(text);
    status.textContent = 'Copied';
  } catch {
    status.textContent = 'Copy failed';
  }
}

function wordsAt(verse, x, y) {
  const position = document.caretPositionFromPoint?.(x, y);
  if (!position || !verse.contains(position.offsetNode)) return null;
  return chapterNotes().find((note) => note.words?.bible === verse.dataset.bible &&
    rangesOf(note, verseNode).some((range) => range.isPointInRange(position.offsetNode, position.offset))) ?? null;
}

function pick(verse, event) {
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

// ——— Changes, picker and keys ———

// A change another program made (merged in from the reader folder) also redraws the open
// studies, and leaves the verse tools open and what the reader types in them as they are.
function redraw({ what, outside }) {
  if (what === 'studies' && !outside) return;
  if (!outside) drawingItself(refresh); // what refresh itself corrects needs no second drawing
  else if (what !== 'studies') redrawKeepingTools();
  rebuildOpenPanel();
}

function redrawKeepingTools() {
  if (tools.contains(document.activeElement) && document.activeElement.matches('input, textarea')) return;
  const reopen = open;
  const focused = tools.contains(document.activeElement) ? document.activeElement.id : undefined;
  drawingItself(refresh);
  if (reopen?.book === settings.at.book && reopen.chapter === settings.at.chapter) openTools(reopen, focused);
}

function openPicker(code) {
  const dialog = $('picker');
  const main = library.get(settings.main);
  const book = code && main.books.find((b) => b.code === code);
  const close = el('button', { class: 'btn icon-only', type: 'button', id: 'cta-picker-close', 'aria-label': 'Close', title: 'Close', onclick: () => dialog.close() }, icon('x'));
  const look = library.look(settings.main);
  if (!book) {
    const group = (title, books) => books.length > 0 && [el('h3', null, title), el('div', { class: 'books' }, books.map((b) =>
      el('button', {
        class: 'btn', type: 'button', id: `cta-picker-${b.code}`, ...look, 'aria-pressed': String(b.code === settings.at.book),
        onclick: () => {
          if (b.chapters.length === 1) {
            dialog.close();
            go({ book: b.code, chapter: 1 });
          } else {
            openPicker(b.code);
          }
        },
      }, b.name)))];
    const isNew = (b) => isNewTestament(b.code);
    dialog.replaceChildren(el('header', null, el('h2', { id: 'picker-title' }, 'Choose a book'), close),
      el('div', { class: 'body' }, group('Old Testament', main.books.filter((b) => !isNew(b))), group('New Testament', main.books.filter(isNew))));
  } else {
    dialog.replaceChildren(
      el('header', null, button('cta-picker-books', 'All books', () => openPicker(), { icon: 'chevron-left', class: 'btn' }),
        el('h2', { id: 'picker-title', ...look }, book.name), close),
      el('div', { class: 'body' }, el('h3', null, 'Choose a chapter'), el('div', { class: 'chapters' }, book.chapters.map((_, i) =>
        el('button', {
          class: 'btn', type: 'button', id: `cta-picker-chapter-${i + 1}`,
          'aria-pressed': String(book.code === settings.at.book && i + 1 === settings.at.chapter),
          onclick: () => { dialog.close(); go({ book: book.code, chapter: i + 1 }); },
        }, String(i + 1))))));
  }
  if (!dialog.open) dialog.showModal();
  const body = dialog.querySelector('.body');
  (body.querySelector('[aria-pressed="true"]') ?? body.querySelector('button'))?.focus();
}

function onKey(event) {
  if (document.querySelector('dialog[open]')) return;
  if (event.key === 'Escape') {
    if (open) {
      closeToVerse();
    } else if (shownPanel()) {
      closePanel();
    }
  } else if (event.ctrlKey && (event.key === 'f' || event.key === 'F')) {
    event.preventDefault();
    $('query').select();
  } else if (event.key === 'F6') {
    event.preventDefault();
    nextRegion(event.shiftKey ? -1 : 1);
  } else if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && !event.altKey && !event.ctrlKey && !event.shiftKey &&
    page.contains(document.activeElement) && !document.activeElement.closest('input, textarea, select')) {
    // only on the page: on a button of the bar or the panel the keys are the button's
    stepChapter(event.key === 'ArrowLeft' ? -1 : 1);
  }
}

// Adds the Bible files chosen in the hidden file input and says how it went.
async function addBible(input) {
  const files = [...input.files];
  if (!files.length) return;
  $('bibles').close();
  say('Adding the Bible…');
  try {
    const bible = await library.addFrom(files);
    openSettings();
    say(`${bible.name} was added. Choose it under Main Bible or Second Bible.`);
  } catch (error) {
    say(error?.message || 'That Bible could not be added.', true);
  }
  input.value = '';
}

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

// Wires every control of the page to what it does.
function takePresses() {
  takeBarPresses();
  takeVersePresses();
  for (const dialog of document.querySelectorAll('dialog')) {
    dialog.addEventListener('click', (event) => { if (event.target === dialog) dialog.close(); });
  }
  document.addEventListener('keydown', onKey);
  darkScheme.addEventListener('change', applyLook);
  takeSharedFiles();
}

// The bar, the panel's close button, the search box and the Bible file chooser.
function takeBarPresses() {
  $('cta-bar-previous').addEventListener('click', () => stepChapter(-1));
  $('cta-bar-next').addEventListener('click', () => stepChapter(1));
  $('cta-bar-place').addEventListener('click', () => openPicker());
  $('cta-bar-compare').addEventListener('click', () => {
    settings.save({ compare: !settings.compare });
  });
  $('cta-bar-settings').addEventListener('click', () => togglePanel('settings', openSettings));
  $('cta-bar-update').addEventListener('click', showUpdate);
  $('cta-bar-notes').addEventListener('click', () => togglePanel('notes', openNotes));
  $('cta-bar-studies').addEventListener('click', () => togglePanel('studies', openStudies));
  $('cta-panel-close').addEventListener('click', closePanel);
  $('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const place = findReference($('query').value, ui.bibles());
    if (place) go(place);
    else openSearch({ focusHit: true });
  });
  $('cta-search-options').addEventListener('click', () => openSearch());
  $('bible-file').addEventListener('change', (event) => addBible(event.currentTarget));
}

// The Bible the reader works in, by pointer or keys; side by side a drag stays in its column.
function workIn(bible) {
  page.dataset.column = bible;
  page.dataset.side = comparing() && bible === settings.second ? 'second' : 'first';
}

// Clicks, keys and dragged selections on the verses of the chapter.
function takeVersePresses() {
  // Shift pressed while whole verses are open extends the run of verses (pick); WebKit would
  // also extend the text selection from the last click, which must not turn into chosen words.
  let runOfVerses = false;
  page.addEventListener('pointerdown', (event) => {
    const cell = event.target.closest?.('.cell');
    const verse = cell ? cell.querySelector('.v') : event.target.closest?.('.v');
    workIn(verse?.dataset.bible ?? settings.main);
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
    const verse = event.target.closest?.('.v');
    if (verse && (getSelection().isCollapsed || event.shiftKey)) pick(verse, event);
  });
  // Only a focus the keys moved: a click must not scroll the page under the pointer.
  page.addEventListener('focusin', (event) => { if (event.target !== page && event.target.matches(':focus-visible')) keepClear(event.target); });
  page.addEventListener('focusout', (event) => { if (choosing && event.target === choosing.verse) stopChoosing(); });
  page.addEventListener('keydown', (event) => {
    if (choosing && event.target === choosing.verse) {
      chooseByKey(event);
      return;
    }
    if (!event.target.matches?.('.v') || (event.key !== 'Enter' && event.key !== ' ')) return;
    workIn(event.target.dataset.bible);
    event.preventDefault();
    pick(event.target);
    if (!tools.hidden) tools.querySelector('button')?.focus();
  });
}

// Study and backup files, chosen with the hidden chooser or opened with the running reader.
async function openFile(input) {
  const [file] = input.files;
  if (!file) return;
  const text = await file.text();
  input.value = '';
  openSharedText(text);
}

function takeSharedFiles() {
  $('shared-file').addEventListener('change', (event) => openFile(event.currentTarget));
  host.onSharedFile((file) => openSharedText(file.text));
}

// ——— Start ———

Object.assign(ui, {
  at,
  shownBibles: shownIds,
  label,
  placeLabel,
  ownWords,
  missing,
  bookName,
  passage,
  go,
  refresh,
  showPanel,
  rebuildOnChange,
  openNotes,
  openStudies,
  studyTexts,
  bible: (id = settings.main) => library.get(id),
  look: (id = settings.main) => library.look(id),
  bibles: () => [...library.bibles.values()],
});

async function addSampleStudy() {
  const response = await fetch(new URL('../studies/sample.json', import.meta.url));
  if (!response.ok) throw new Error('Could not open studies/sample.json');
  studies.save(await response.json());
}

// The reading faces start loading while the Bibles do: the first chapter is then drawn
// without waiting for its font.
function loadReadingFaces() {
  const faces = getComputedStyle(document.documentElement).getPropertyValue('--font-reading');
  for (const style of ['', 'italic ']) document.fonts.load(`${style}1em ${faces}`).catch(() => {});
}

// A view in place of the reading page, which never starts: the bar names it, and the bar's
// controls, which need the reading page, cannot be pressed.
function showAlone(view) {
  $('place').textContent = view.querySelector('h1').textContent;
  for (const control of document.querySelectorAll('.bar button, .bar input')) control.disabled = true;
  page.replaceChildren(view);
}

// The first chapter. The Bibles chosen last time may be gone or may not draw: then the
// built-in ones take their place, and the reader is told.
function drawFirst() {
  let replaced = shownIds().some((id) => !library.bibles.has(id));
  try {
    refresh();
  } catch (error) {
    if (builtInIds.includes(settings.main) && builtInIds.includes(settings.second)) throw error;
    console.error(error);
    replaced = true;
    settings.save({ main: builtInIds[0], second: builtInIds[1] });
    refresh();
  }
  if (replaced) say('A Bible you chose could not be opened, so a built-in Bible is shown in its place. You can choose another in Settings.', true);
}

async function begin() {
  try {
    loadReadingFaces();
    const start = await host.start();
    Object.assign(about, start);
    if (start.missing) {
      showAlone(folderMissing(() => location.reload()));
      return;
    }
    const [first] = await Promise.all([loadStore(), library.load()]);
    if (first) await addSampleStudy();
    trouble.report = (error) => say(`Your change could not be saved. Check that your folder is still there and the drive is not full. ${errorText(error)}`, true);
    trouble.damaged = (error) => say(errorText(error), true);
    drawFirst();
    followChanges(redraw);
    takePresses(); // only a page that started takes presses, so a failed start writes nothing
    for (const file of start.opened ?? []) openSharedText(file.text);
    // A quiet look for a newer version; one that fails waits for the next start.
    if (about.updates && settings.updates && navigator.onLine) checkForUpdate().catch(() => {});
  } catch (error) {
    console.error(error);
    page.replaceChildren(el('div', { class: 'sheet plain' },
      el('h1', { class: 'chapter-title' }, 'The reader could not open'),
      el('p', null, errorText(error)),
      el('p', null, 'Close the reader and open it again. If that does not help, install it again. Your notes are kept.')));
  }
}

begin();
