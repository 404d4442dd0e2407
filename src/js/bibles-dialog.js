// "Get more Bibles": find a Bible of the catalogue by language or name, download it, read it.
// Also the line that stands for the chapters the built-in Chichewa Bible does not hold.
import { host } from './host.js';
import { $, el, icon, button, outside, megabytes, say, sentences, ENGLISH } from './dom.js';
import { ui } from './ui.js';
import { langTag, library, scriptOfText, slug } from './library.js';
import { scriptureLibrary } from './scripture-library.js';
import { fold } from './search.js';
import { settings } from './store.js';

const SHOWN = 60;
const HOLDS = { all: 'Whole Bible', new: 'New Testament', part: 'Some books' };
const count = new Intl.NumberFormat('en');

// The built-in Chichewa Bible holds sample chapters; its catalogue row is the whole text.
const SAMPLE = 'nya';
// A chapter the sample lacks is drawn as the line of sampleOffer, not as missing verses.
export const sampleLacks = (id, verses) => id === SAMPLE && !verses.length;

// Kept while the dialog is closed: the last search, running downloads and failed ones (also
// those started from the sample line, which shows the same).
let query = '';
let catalog;
const working = new Map();
const stoppers = new Map(); // row id → the AbortController of its running download
const failed = new Map();
const ADDING = 'Adding to the reader…';

// The form all matching uses: lower case, accents and apostrophes dropped, as in searches.
const plain = (text) => fold(text, false);

const searchText = (row) => {
  row.search ??= plain([row.language, row.native, row.name, row.title, row.id].join(' '));
  return row.search;
};
const plainLanguage = (row) => {
  row.plainLanguage ??= plain(row.language);
  return row.plainLanguage;
};

// The rows for a search text, with the status line to show above them.
function listing(text) {
  const words = plain(text).split(/\s+/).filter(Boolean);
  if (!words.length) {
    const rows = catalog.first.map((id) => catalog.bibles.find((row) => row.id === id)).filter(Boolean);
    return { rows, status: 'A few to start with:' };
  }
  const found = catalog.bibles
    .filter((row) => words.every((word) => searchText(row).includes(word)))
    .sort((a, b) => Number(!plainLanguage(a).startsWith(words[0])) - Number(!plainLanguage(b).startsWith(words[0])));
  let status = `${count.format(found.length)} found`;
  if (!found.length) status = 'None found. Try the language’s English name, such as “Telugu”.';
  else if (found.length > SHOWN) status = `${count.format(found.length)} found, first ${SHOWN} shown. Type more to narrow it.`;
  return { rows: found.slice(0, SHOWN), status };
}

const addedId = (row) => `added-${slug(row.id)}`;

function choose(change) {
  $('bibles').close();
  settings.save(change);
}

function progressText(row, done, total) {
  if (total && done >= total) return ADDING;
  return `Downloading… ${megabytes(done)} of ${megabytes(total || row.size)}`;
}

// Every setting that names the sample names the whole Bible instead, once, as it arrives.
function wholeSampleAdded(row, leftOut) {
  const id = addedId(row);
  const change = {};
  if (settings.main === SAMPLE) change.main = id;
  if (settings.second === SAMPLE) change.second = id;
  if (Object.keys(change).length) settings.save(change);
  say(['The whole Chichewa Bible was added.', leftOut].filter(Boolean).join(' '));
}

// Shows a row's download where it is on screen: its row in the dialog, and for the sample's
// row the page, which draws the sample line.
function showDownload(row) {
  if ($('bibles').open) list();
  if (row.id === SAMPLE) ui.refresh();
}

// Downloads a catalogue row; true when it was added. One that is stopped is neither added
// nor failed: `stop` has already shown the row again.
async function download(row) {
  const stopper = new AbortController();
  failed.delete(row.id);
  working.set(row.id, 'Starting…');
  stoppers.set(row.id, stopper);
  showDownload(row);
  const current = () => stoppers.get(row.id) === stopper;
  let added = false;
  let leftOut = '';
  try {
    const bible = await library.download(row, (done, total) => {
      if (!current()) return;
      const text = progressText(row, done, total);
      const adding = text === ADDING && working.get(row.id) !== ADDING;
      working.set(row.id, text);
      if (adding) showDownload(row); // once the bytes are in, there is nothing left to stop
      else for (const status of [$(`get-${row.id}`), row.id === SAMPLE && $(`get-whole-${row.id}`)]) if (status) status.textContent = text;
    }, stopper.signal);
    leftOut = library.leftOut(bible);
    added = true;
  } catch (error) {
    if (!stopper.signal.aborted) failed.set(row.id, error?.message || 'That Bible could not be added.');
  }
  if (!current()) return false;
  working.delete(row.id);
  stoppers.delete(row.id);
  if (added && row.id === SAMPLE) wholeSampleAdded(row, leftOut);
  else if (leftOut) say(leftOut);
  showDownload(row);
  return added;
}

async function get(row) {
  await download(row);
  $(`cta-get-${row.id}`)?.focus();
  // A failure's message lies below the button, where the focus alone may not bring it.
  $(`get-failed-${row.id}`)?.scrollIntoView({ block: 'nearest' });
}

// Stops a running download and shows its row again with its button, the focus on `focus`.
function stop(row, focus) {
  stoppers.get(row.id)?.abort();
  working.delete(row.id);
  stoppers.delete(row.id);
  showDownload(row);
  $(focus)?.focus();
}

// The Stop of a running download, while there is something to stop.
const stopButton = (row, id, focus) => working.get(row.id) !== ADDING &&
  button(id, 'Stop', () => stop(row, focus), { class: 'btn small', 'aria-label': `Stop getting ${row.name}` });

// A button that downloads, disabled outside the installed reader; `name` says what it gets to
// a screen reader, which hears the button away from its row.
function downloadButton(id, text, onclick, name) {
  const away = !host.app;
  return button(id, text, onclick,
    { icon: 'download', class: 'btn outlined small', disabled: away, title: away && 'Works in the installed reader', 'aria-label': name });
}

function rowAction(row) {
  if (working.has(row.id)) {
    return [
      el('p', { id: `get-${row.id}`, class: 'quiet', role: 'status' }, working.get(row.id)),
      stopButton(row, `cta-stop-${row.id}`, `cta-get-${row.id}`),
    ];
  }
  const id = addedId(row);
  if (library.bibles.get(id)?.added) {
    return [
      button(`cta-get-${row.id}`, 'Read it', () => choose({ main: id }), { class: 'btn solid small', 'aria-label': `Read ${row.name}` }),
      button(`cta-beside-${row.id}`, 'Show beside', () => choose({ second: id, compare: true }),
        { class: 'btn small', 'aria-label': `Show ${row.name} beside` }),
    ];
  }
  return downloadButton(`cta-get-${row.id}`, `Download (${megabytes(row.size)})`, () => get(row),
    `Download ${row.name}, ${megabytes(row.size)}`);
}

// In place of a chapter the built-in Chichewa Bible does not hold: what it is, and the whole
// Bible in one click (with its size from the catalogue, which is fetched when first needed).
export function sampleOffer() {
  const action = el('span');
  const offer = (row) => {
    if (working.has(SAMPLE)) {
      return el('span', null, el('span', { id: `get-whole-${SAMPLE}`, class: 'quiet', role: 'status' }, working.get(SAMPLE)), ' ',
        stopButton(row, `cta-stop-whole-${SAMPLE}`, `cta-get-whole-${SAMPLE}`));
    }
    return downloadButton(`cta-get-whole-${SAMPLE}`, `Get the whole Chichewa Bible (${megabytes(row.size)})`, async () => {
      // the reader goes on reading, or can try again
      if (await download(row)) $('page').focus({ preventScroll: true });
      else $(`cta-get-whole-${SAMPLE}`)?.focus();
    });
  };
  const place = (catalogue) => {
    const row = catalogue.bibles.find((item) => item.id === SAMPLE);
    if (row) action.replaceChildren(offer(row));
  };
  if (library.list) place(library.list);
  else library.catalog().then(place, () => {}); // without the catalogue the line stands alone
  return el('div', { class: 'sample', ...ENGLISH },
    el('p', null, 'This built-in Chichewa Bible holds a few sample chapters.', action),
    failed.has(SAMPLE) && el('p', { class: 'message error', role: 'alert' }, failed.get(SAMPLE)));
}

// Text in the Bible's own language, in its alphabet's font.
const own = (row, text) => el('span', { lang: langTag(row.lang), dir: 'auto', 'data-script': scriptOfText(text) || undefined }, text);

function rowItem(row) {
  const about = [row.language, row.native !== row.language && own(row, row.native), HOLDS[row.holds]].filter(Boolean);
  return el('li', { class: 'bible-row' },
    el('div', { class: 'about' },
      el('strong', null, own(row, row.name)),
      el('p', { class: 'quiet' }, about.flatMap((part, i) => (i ? [' · ', part] : [part]))),
      el('details', null, el('summary', { 'aria-label': `Copyright of ${row.name}` }, 'Copyright'),
        el('p', { class: 'quiet' }, sentences(row.title, row.copyright, row.license && `License: ${row.license}`))),
      failed.has(row.id) && el('p', { class: 'message error', id: `get-failed-${row.id}`, role: 'alert' }, failed.get(row.id))),
    el('div', { class: 'actions' }, rowAction(row)));
}

function list() {
  const { rows, status } = listing(query);
  $('bibles-status').textContent = status;
  $('bibles-list').replaceChildren(...rows.map(rowItem));
}

function tip() {
  const word = scriptureLibrary.name.toLowerCase().match(/[a-z0-9]+/)?.[0] ?? 'library';
  return el('details', { class: 'tips' },
    el('summary', null, 'I already have a Bible file'),
    el('div', { class: 'tips-body' },
      el('ol', null,
        el('li', null, 'You need a “USFM” zip file. This is a common format for Bible texts.'),
        el('li', null, 'To get one, open ', outside(scriptureLibrary.find, scriptureLibrary.name, `cta-bibles-${word}`),
          ', which lists more than 1,500 versions. Choose a Bible, then choose “USFM” under the downloads.'),
        el('li', null, 'Do not unzip it. Choose the zip file here.')),
      el('p', { class: 'quiet' }, 'Other Bible programs’ files, such as e-Sword modules, do not work. Only add Bibles you are allowed to use.'),
      button('cta-bibles-file', 'Choose a Bible file', () => $('bible-file').click(), { icon: 'folder-open' })));
}

export async function openBibles() {
  try {
    catalog = await library.catalog();
  } catch (error) {
    say(error?.message || 'The list of Bibles could not be opened.', true);
    return;
  }
  const dialog = $('bibles');
  const languages = new Set(catalog.bibles.map((row) => row.lang)).size;
  const search = el('input', {
    id: 'bibles-query', class: 'text-input', type: 'search', placeholder: 'Telugu, Swahili, Reina Valera…',
    autocomplete: 'off', spellcheck: 'false', value: query,
    oninput: (event) => { query = event.currentTarget.value; list(); },
  });
  dialog.replaceChildren(
    el('header', null,
      el('h2', { id: 'bibles-title' }, 'Get more Bibles'),
      el('button', { class: 'btn icon-only', type: 'button', id: 'cta-bibles-close', 'aria-label': 'Close', title: 'Close',
        onclick: () => dialog.close() }, icon('x'))),
    el('div', { class: 'body' },
      el('p', null, `Choose from ${count.format(catalog.bibles.length)} free Bibles and New Testaments in ${count.format(languages)} languages, from ${scriptureLibrary.name}.`),
      el('p', { class: 'quiet' }, 'A download uses your internet data once. The size is on each button. After that, the Bible works without the internet.'),
      el('div', { class: 'field' }, el('label', { for: 'bibles-query' }, 'Language or Bible name'), search),
      el('p', { id: 'bibles-status', class: 'status', role: 'status' }),
      el('ul', { id: 'bibles-list', class: 'hits' }),
      tip()));
  list();
  if (!dialog.open) dialog.showModal();
  search.focus();
}
