// The reading page: start-up, the drawn chapter, moving around, the verse tools, the bar,
// the picker, the panel frame and the keys.
import { host } from './host.js';
import { $, el, icon, button, say, errorText } from './dom.js';
import { ui } from './ui.js';
import { library, builtInIds } from './library.js';
import { settings, studies, loadStore, trouble } from './store.js';
import { isNewTestament } from './usfm.js';
import { findReference } from './search.js';
import { about, folderMissing, openSettings, checkForUpdate, showUpdate } from './settings-panel.js';
import { openSearch } from './search-panel.js';
import { openNotes, openSharedText, studyTexts } from './notes-panel.js';
import { openStudies } from './studies-panel.js';
import { at, bookName, label, missing, ownWords, passage, placeLabel, shownIds } from './places.js';
import { closePanel, nextRegion, rebuildOnChange, rebuildOpenPanel, showPanel, shownPanel, togglePanel } from './panel-frame.js';
import { drawingItself, followChanges } from './changes.js';
import { closeToVerse, drawKeepingTools, openTools, toolsOpenOn } from './verse-tools.js';
import { takeVersePresses } from './verse-presses.js';
import { followSystemLook, go, refresh, render, stepChapter } from './reading-page.js';

export { go, openTools, refresh, render, showPanel }; // as tests call them on the page

const page = $('page');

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
  followSystemLook();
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
