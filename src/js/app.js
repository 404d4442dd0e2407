// The reading page: start-up, the drawn chapter, moving around, the verse tools, the bar,
// the picker, the panel frame and the keys.
import { host } from './host.js';
import { $, el, fill, morph, icon, button, say, errorText, ENGLISH } from './dom.js';
import { ui } from './ui.js';
import { library, builtInIds } from './library.js';
import { settings, studies, loadStore, trouble } from './store.js';
import { isNewTestament } from './usfm.js';
import { findReference, readable } from './search.js';
import { rangesOf } from './selection.js';
import { isColor, paintOf } from './colors.js';
import { about, folderMissing, openSettings, checkForUpdate, showUpdate } from './settings-panel.js';
import { openSearch } from './search-panel.js';
import { openNotes, openSharedText, studyTexts } from './notes-panel.js';
import { openStudies } from './studies-panel.js';
import { sampleLacks, sampleOffer } from './bibles-dialog.js';
import { at, bookName, chapterNotes, comparing, label, missing, number, ownWords, passage, placeLabel, shownIds } from './places.js';
import { takeMarks, verseNode, verseSpan } from './verses.js';
import { closePanel, nextRegion, rebuildOnChange, rebuildOpenPanel, showPanel, shownPanel, togglePanel } from './panel-frame.js';
import { drawingItself, followChanges } from './changes.js';
import { closeToVerse, closeTools, drawKeepingTools, openTools, toolsOpenOn } from './verse-tools.js';
import { takeVersePresses } from './verse-presses.js';

export { openTools, showPanel }; // as tests call them on the page

const page = $('page');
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
  else if (what !== 'studies') drawKeepingTools(() => drawingItself(refresh));
  rebuildOpenPanel();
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
    if (toolsOpenOn()) {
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
