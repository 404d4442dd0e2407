// The page's one registry of Bibles: the two built in, and those the reader added.
import { addedBibles } from './store.js';
import { host } from './host.js';
import { scriptureLibrary } from './scripture-library.js';
import { checkBible } from './bible-check.js';
import { cutCharacters, sentences } from './dom.js';

// Alphabets with a reading font of their own, in the order they are tried.
const alphabets = [
  'Telugu', 'Tamil', 'Kannada', 'Malayalam', 'Devanagari', 'Bengali', 'Gujarati', 'Gurmukhi', 'Oriya', 'Sinhala',
  'Myanmar', 'Thai', 'Lao', 'Khmer', 'Ethiopic', 'Hebrew', 'Arabic', 'Armenian', 'Georgian',
].map((name) => [name.toLowerCase(), new RegExp(`\\p{Script=${name}}`, 'u')]);

// The first of the alphabets with a font of their own that the text uses, or ''.
export const scriptOfText = (text) => alphabets.find(([, letters]) => letters.test(text))?.[0] ?? '';

// The first five verses of the first book's first chapter that has any, as one text.
function firstVerses(bible) {
  const chapter = bible.books?.[0]?.chapters.find((verses) => verses?.length) ?? [];
  return chapter.slice(0, 5).map((verse) => verse.t).join(' ');
}

// The alphabet of the first verses.
export const scriptOf = (bible) => scriptOfText(firstVerses(bible));

const LETTER = /\p{L}/gu;
const RIGHT_TO_LEFT_LETTER = /(?=\p{L})[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}]/gu;

// A Bible whose first verses are mostly letters of a right-to-left alphabet reads right to left,
// also when no catalogue row says so.
function isRightToLeft(bible) {
  const text = firstVerses(bible);
  return (text.match(RIGHT_TO_LEFT_LETTER)?.length ?? 0) * 2 > (text.match(LETTER)?.length ?? 0);
}

// A stored language code as a `lang` attribute: BCP 47's two-letter code where there is one
// (heb becomes he), none for a code that is no language tag. The stored code stays as it is.
const tags = new Map();
export function langTag(code) {
  if (!code) return undefined;
  if (!tags.has(code)) {
    let tag;
    try {
      [tag] = Intl.getCanonicalLocales(code);
    } catch {
      tag = undefined;
    }
    tags.set(code, tag);
  }
  return tags.get(code);
}

const notPackage = 'That file could not be read as a Bible package.';

// Host failures arrive as plain message strings; callers get errors either way.
const asError = (error) => (error instanceof Error ? error : new Error(String(error)));

// The added Bible's id part: lower case, runs of other characters made "-", no "added-" of its own.
export const slug = (text) =>
  text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^(?:added-+|-+)/, '').replace(/-+$/, '') || 'bible';

// Converts in a worker of its own, ended once it has answered.
function convert(files) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./convert-worker.js', import.meta.url), { type: 'module' });
    const end = (settle, value) => {
      worker.terminate();
      settle(value);
    };
    worker.onmessage = ({ data }) => ('problem' in data ? end(reject, new Error(data.problem)) : end(resolve, data));
    worker.onerror = (event) => {
      event.preventDefault();
      end(reject, new Error('That Bible could not be added. It may be too large for this computer.'));
    };
    worker.postMessage(files);
  });
}

// The package, its books as the JSON text they are stored in, and the sentence saying which
// files were left out ('' for none). The language a download's catalogue row gives comes
// first, then the files' own.
async function fromUsfm(files, known) {
  const { notice, booksText, lang, leftOut } = await convert(files);
  const page = notice === null ? null : new DOMParser().parseFromString(notice, 'text/html');
  const name = page?.title.trim() || files[0].name.replace(/(?:_usfm)?\.[^.]*$/i, '');
  const copyright = page ? cutCharacters((page.body?.textContent ?? '').replace(/\s+/g, ' ').trim(), 4000) : '';
  return { bible: { format: 1, name, ...known, lang: known.lang || lang, copyright, books: JSON.parse(booksText) }, leftOut, booksText };
}

async function fromPackage(file) {
  let bible;
  try {
    bible = JSON.parse(await file.text());
  } catch {
    throw new Error(notPackage);
  }
  return checkBible(bible);
}

// The stored form: the header keys in their order, then the books; nothing else is kept.
export function storedForm(bible) {
  const text = (key, fallback = '') => {
    const value = bible[key];
    return (typeof value === 'string' || typeof value === 'number') && value !== '' ? String(value) : fallback;
  };
  const name = text('name', 'Added Bible');
  return {
    format: 1,
    id: `added-${slug(text('id', name))}`,
    name,
    short: cutCharacters(text('short', name), 60),
    lang: text('lang'),
    ...((bible.dir === 'rtl' || isRightToLeft(bible)) && { dir: 'rtl' }),
    copyright: text('copyright'),
    license: text('license'),
    books: bible.books,
  };
}

async function pageFile(path) {
  try {
    const response = await fetch(new URL(`../${path}`, import.meta.url));
    if (!response.ok) throw new Error(response.statusText);
    return await response.json();
  } catch {
    throw new Error(`Could not open ${path}`);
  }
}

export const builtInIds = ['nya', 'kjv'];
// The files the KJV's notes and numbers come in, apart from its text.
const kjvExtraFiles = { f: 'margin', s: 'numbers' };

// A page file fetched for `owner[key]`, which is cleared when the fetch fails, so that the
// next ask tries again.
const once = (owner, key, path) => pageFile(path).catch((error) => {
  owner[key] = null;
  throw error;
});

// Each Bible's books by code, made when first asked: every drawn verse and listed note asks.
const booksByCode = new WeakMap();
// Each added Bible's stored file, for the search worker.
const storedFiles = new WeakMap();
// What adding left out of each Bible added since the page opened, in a sentence.
const leftOutFiles = new WeakMap();
// The added Bibles listed by their outline, by id, each with its file's name, until read whole;
// and those being read, each the promise of it.
const outlined = new Map();
const opening = new Map();

// An outlined Bible as the library lists it: its books have their chapters, each without verses
// (or null where the file has none), until it is read whole.
const NO_VERSES = Object.freeze([]);
function listed({ books, first, ...header }) {
  return {
    ...header,
    books: books.map(({ code, name, chapters, absent = [] }) =>
      ({ code, name, chapters: Array.from({ length: chapters }, (_, i) => (absent.includes(i) ? null : NO_VERSES)) })),
    script: scriptOfText(first.join(' ')),
  };
}

// Raises "change" whenever the Bibles change, with the detail { what: 'bibles', dropped }:
// `dropped` when a Bible left or its text was replaced, so copies of it are out of date.
export const library = Object.assign(new EventTarget(), {
  bibles: new Map(),
  notes: {},
  list: undefined, // the catalogue, once fetched
  fetching: null,
  kjvExtras: {}, // the KJV's notes and Strong's numbers, by field, once fetched
  kjvFetching: {},
  fetchingDictionary: null,
  // The stored files that could not be opened, by id, each with its message.
  unopened: [],

  // The built-in Bibles and their notes; the added ones are listed by `loadAdded`.
  async load() {
    const [notes, ...builtIn] = await Promise.all(['bibles/notes.json', ...builtInIds.map((id) => `bibles/${id}.json`)].map(pageFile));
    this.notes = notes;
    for (const bible of builtIn) this.bibles.set(bible.id, bible);
  },

  // The added Bibles: all of them, or none when one of them is damaged; a file that cannot
  // be read at all hides only itself. Either kind is listed in `unopened`.
  async loadAdded() {
    let stored = { bibles: [], unopened: [] };
    try {
      stored = await addedBibles.list();
    } catch (error) {
      console.warn('Added Bibles could not be opened', error);
    }
    for (const file of stored.unopened) console.warn('Added Bibles could not be opened', file.message);
    const hadUnopened = this.unopened.length > 0;
    this.unopened = stored.unopened;
    let dropped = false; // the first listing drops nothing that a search may have read
    for (const [id, bible] of this.bibles) {
      if (!bible.added) continue;
      this.bibles.delete(id);
      dropped = true;
    }
    outlined.clear();
    const found = stored.unopened.some((unopened) => unopened.damaged) ? [] : stored.bibles;
    for (const { file, name, ...read } of found) {
      const bible = read.bible ?? listed(read.outline);
      if (builtInIds.includes(bible.id)) {
        // it would push the built-in Bible out of the library
        console.warn('Added Bibles could not be opened', `A stored Bible has the id of a built-in one: ${bible.id}`);
        continue;
      }
      bible.added = true;
      this.bibles.set(bible.id, bible);
      if (file) storedFiles.set(bible, file);
      else outlined.set(bible.id, name);
    }
    // Nothing to draw again when there are no added Bibles, nor were.
    if (dropped || found.length || stored.unopened.length || hadUnopened) this.changed(dropped);
  },

  // Whether any of these Bibles is still to be read whole; starts reading each of those once.
  // When one has come, or could not be opened and left, the library changes.
  opening(ids) {
    const waiting = ids.filter((id) => outlined.has(id));
    for (const id of waiting) this.open(id);
    return waiting.length > 0;
  },

  // Reads an outlined Bible whole; resolves when it is in the library or has left it.
  open(id) {
    const name = outlined.get(id);
    if (!name) return Promise.resolve();
    if (!opening.has(id)) {
      opening.set(id, addedBibles.open(name).then(({ bible, file }) => {
        if (outlined.get(id) !== name) return; // listed again, replaced or removed meanwhile
        outlined.delete(id);
        const added = { ...bible, id, added: true };
        this.bibles.set(id, added);
        storedFiles.set(added, file);
        this.changed(false);
      }, (error) => {
        if (outlined.get(id) !== name) return;
        console.warn('Added Bibles could not be opened', error.message);
        outlined.delete(id);
        this.bibles.delete(id);
        this.unopened = [...this.unopened, { id: name.slice('bibles/'.length, -'.json'.length), message: error.message, damaged: true }];
        this.changed(true);
      }).finally(() => opening.delete(id)));
    }
    return opening.get(id);
  },

  changed(dropped) {
    this.dispatchEvent(new CustomEvent('change', { detail: { what: 'bibles', dropped } }));
  },

  // Fetched once, however many ask while it comes; a failed fetch is tried again when next asked.
  catalog() {
    this.fetching ??= once(this, 'fetching', 'bibles/catalog.json').then((list) => {
      this.list = list;
      return list;
    });
    return this.fetching;
  },

  // A chapter's notes (`field` "f") or Strong's numbers ("s"), item for item with chapter(): the
  // verse's, or undefined. The KJV keeps each in a file of its own, fetched when first asked
  // like the catalogue; the other built-in Bible has none.
  async extras(id, code, n, field) {
    if (this.get(id)?.id === 'kjv') await this.kjvExtra(field);
    return this.extrasNow(id, code, n, field);
  },

  // The KJV's file of notes ("f") or of numbers ("s"), fetched once.
  kjvExtra(field) {
    this.kjvFetching[field] ??= once(this.kjvFetching, field, `bibles/kjv.${kjvExtraFiles[field]}.json`)
      .then((file) => { this.kjvExtras[field] = file; });
    return this.kjvFetching[field];
  },

  // The same at once, or null while the KJV's file has not come yet.
  extrasNow(id, code, n, field) {
    const verses = this.chapter(id, code, n);
    const bible = this.get(id);
    if (bible?.id === 'kjv') {
      const file = this.kjvExtras[field];
      if (!file) return null;
      const chapter = file.books[code]?.[n - 1] ?? [];
      return verses.map((verse, i) => chapter[i] || undefined);
    }
    return verses.map((verse) => (bible?.added ? verse[field] : undefined));
  },

  // Strong's Hebrew (`H`) and Greek (`G`) dictionaries, by number; fetched once when first asked.
  dictionary() {
    this.fetchingDictionary ??= once(this, 'fetchingDictionary', 'bibles/strongs.json');
    return this.fetchingDictionary;
  },

  get(id) {
    return this.bibles.get(id) ?? this.bibles.get('nya');
  },

  // The Bible's package as a Blob, which the search worker reads off the page's thread; a
  // Bible that came from no file is written out once; one not yet read whole, the promise of it.
  file(id) {
    if (outlined.has(id)) return addedBibles.file(outlined.get(id));
    const bible = this.bibles.get(id);
    if (!storedFiles.has(bible)) storedFiles.set(bible, new Blob([JSON.stringify(bible)]));
    return storedFiles.get(bible);
  },

  book(id, code) {
    const bible = this.get(id);
    if (!bible) return undefined;
    if (!booksByCode.has(bible)) {
      const byCode = new Map();
      for (const book of bible.books) if (!byCode.has(book.code)) byCode.set(book.code, book);
      booksByCode.set(bible, byCode);
    }
    return booksByCode.get(bible).get(code);
  },

  chapter(id, code, n) {
    return this.book(id, code)?.chapters[n - 1] ?? [];
  },

  // The attributes of elements that hold this Bible's text; absent ones are not set.
  look(id) {
    const bible = this.get(id);
    bible.script ??= scriptOf(bible);
    const look = {};
    const lang = langTag(bible.lang);
    if (lang) look.lang = lang;
    if (bible.dir === 'rtl') look.dir = 'rtl';
    if (bible.script) look['data-script'] = bible.script;
    return look;
  },

  // Adds the chosen files (a package, a USFM zip or loose USFM files) as a stored Bible.
  async addFrom(files, known = {}) {
    try {
      const made = /\.json$/i.test(files[0].name) ? { bible: await fromPackage(files[0]), leftOut: '' } : await fromUsfm(files, known);
      const bible = storedForm(made.bible);
      leftOutFiles.set(bible, made.leftOut);
      const file = await addedBibles.add(bible, made.booksText);
      const replaced = this.bibles.has(bible.id);
      outlined.delete(bible.id);
      const added = { ...bible, added: true };
      this.bibles.set(bible.id, added);
      storedFiles.set(added, file);
      this.changed(replaced);
      return bible;
    } catch (error) {
      throw asError(error);
    }
  },

  // The sentence saying which files adding this Bible left out, or ''.
  leftOut(bible) {
    return leftOutFiles.get(bible) ?? '';
  },

  // Fetches a catalogue row's USFM zip through the host and adds it as the library names it.
  // Aborting `signal` stops the host's transfer, and what has come is dropped.
  async download(item, onProgress, signal) {
    const stop = () => host.stopDownload(item.id).catch(() => {}); // a transfer already ended has nothing to stop
    signal?.addEventListener('abort', stop);
    let bytes;
    try {
      bytes = await host.downloadBible(item.id, onProgress);
      signal?.throwIfAborted();
    } catch (error) {
      throw asError(error);
    } finally {
      signal?.removeEventListener('abort', stop);
    }
    return this.addFrom([new File([bytes], `${item.id}_usfm.zip`)], {
      id: item.id,
      name: item.name,
      short: item.name,
      lang: item.lang,
      dir: item.dir,
      license: sentences(item.license, item.copyright, `From ${scriptureLibrary.name}`),
    });
  },

  // Removes an added Bible's file; without a file that could not be opened, the others may open again.
  async remove(id) {
    await addedBibles.remove(id);
    outlined.delete(id);
    if (this.unopened.some((file) => file.id === id)) {
      await this.loadAdded();
      return;
    }
    this.bibles.delete(id);
    this.changed(true);
  },
});
