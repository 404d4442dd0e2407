// The bar: back and forward, the chapter steps, the book and chapter picker, the search box, the
// panel buttons and the Bible file chooser.
import { $, el, icon, button, say, focusSoon, renamed } from './dom.js';
import { ui } from './ui.js';
import { library } from './library.js';
import { settings } from './store.js';
import { isNewTestament } from './books.js';
import { findReference } from './search.js';
import { openSettings, showUpdate } from './settings-panel.js';
import { openSearch } from './search-panel.js';
import { openNotes } from './notes-panel.js';
import { openStudies } from './studies-panel.js';
import { stepChapter } from './reading-page.js';
import { step, visit } from './history.js';
import { closePanel, togglePanel } from './panel-frame.js';
import { focusOpenVerse } from './verse-tools.js';

// The picker of a book of the main Bible, or of a chapter of the book `code`.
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
            visit({ book: b.code, chapter: 1 });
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
          onclick: () => { dialog.close(); visit({ book: book.code, chapter: i + 1 }); },
        }, String(i + 1))))));
  }
  if (!dialog.open) dialog.showModal();
  const body = dialog.querySelector('.body');
  (body.querySelector('[aria-pressed="true"]') ?? body.querySelector('button'))?.focus();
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
    focusSoon('main-bible'); // where the message says to choose it
    say([`${bible.name} was added. Choose it under Main Bible or Second Bible.`, library.leftOut(bible)].filter(Boolean).join(' '));
  } catch (error) {
    say(error?.message || 'That Bible could not be added.', true);
  }
  input.value = '';
}

// A step back or forward from its button; at the end of the way the focus goes to the other one.
function stepFrom(by) {
  step(by);
  const [pressed, other] = by < 0 ? ['cta-bar-back', 'cta-bar-forward'] : ['cta-bar-forward', 'cta-bar-back'];
  if ($(pressed).disabled) $(other).focus();
}

// The place button is named by the place it shows, and made new when that changes (see
// `renamed`); its presses are taken on the bar, so the new one takes them too.
function namePlace() {
  const place = $('place');
  const name = place.textContent;
  const shown = $('cta-bar-place');
  if (shown.getAttribute('aria-label') === name) return;
  renamed(shown, (fresh) => {
    fresh.setAttribute('aria-label', name);
    fresh.title = `${name}: choose a book and chapter`; // whole where a narrow bar cuts it
  });
}

// The bar, the panel's close button, the search box and the Bible file chooser.
export function takeBarPresses() {
  $('cta-bar-back').addEventListener('click', () => stepFrom(-1));
  $('cta-bar-forward').addEventListener('click', () => stepFrom(1));
  $('cta-bar-previous').addEventListener('click', () => stepChapter(-1));
  $('cta-bar-next').addEventListener('click', () => stepChapter(1));
  document.querySelector('header.bar').addEventListener('click', (event) => {
    if (event.target.closest('#cta-bar-place')) openPicker();
  });
  namePlace();
  new MutationObserver(namePlace).observe(document.querySelector('header.bar'), { subtree: true, childList: true, characterData: true });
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
    if (!place) {
      openSearch({ focusHit: true });
      return;
    }
    visit(place);
    if (place.from) focusOpenVerse();
  });
  $('cta-search-options').addEventListener('click', () => openSearch());
  $('bible-file').addEventListener('change', (event) => addBible(event.currentTarget));
}

