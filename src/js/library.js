// The page's one registry of Bibles: the two built in, and those the reader added.
import { addedBibles } from './store.js';
import { forget } from './find.js';

// Alphabets with a reading font of their own, in the order they are tried.
const alphabets = [
  'Telugu', 'Tamil', 'Kannada', 'Malayalam', 'Devanagari', 'Bengali', 'Gujarati', 'Gurmukhi', 'Oriya', 'Sinhala',
  'Myanmar', 'Thai', 'Lao', 'Khmer', 'Ethiopic', 'Hebrew', 'Arabic', 'Armenian', 'Georgian',
].map((name) => [name.toLowerCase(), new RegExp(`\\p{Script=${name}}`, 'u')]);

// The alphabet of the first five verses of the first book's first chapter that has any.
export function scriptOf(bible) {
  const chapter = bible.books[0]?.chapters.find((verses) => verses?.length) ?? [];
  const sample = chapter.slice(0, 5).map((verse) => verse.t).join(' ');
  return alphabets.find(([, letters]) => letters.test(sample))?.[0] ?? '';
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

export const library = {
  bibles: new Map(),
  notes: {},
  list: undefined,

  async load() {
    const [notes, ...builtIn] = await Promise.all(['bibles/notes.json', ...builtInIds.map((id) => `bibles/${id}.json`)].map(pageFile));
    this.notes = notes;
    for (const bible of builtIn) this.bibles.set(bible.id, bible);
    await this.loadAdded();
  },

  // All the added Bibles or, when any of them cannot be opened, none.
  async loadAdded() {
    let stored = [];
    try {
      stored = await addedBibles.list();
    } catch (error) {
      console.warn('Added Bibles could not be opened', error);
    }
    for (const [id, bible] of this.bibles) if (bible.added) this.bibles.delete(id);
    for (const bible of stored) {
      if (builtInIds.includes(bible.id)) {
        // it would push the built-in Bible out of the library
        console.warn('Added Bibles could not be opened', `A stored Bible has the id of a built-in one: ${bible.id}`);
        continue;
      }
      bible.added = true;
      this.bibles.set(bible.id, bible);
    }
    forget();
  },

  async catalog() {
    this.list ??= await pageFile('bibles/catalog.json');
    return this.list;
  },

  get(id) {
    return this.bibles.get(id) ?? this.bibles.get('nya');
  },

  book(id, code) {
    return this.get(id)?.books.find((book) => book.code === code);
  },

  chapter(id, code, n) {
    return this.book(id, code)?.chapters[n - 1] ?? [];
  },

  // The attributes of elements that hold this Bible's text; absent ones are not set.
  look(id) {
    const bible = this.get(id);
    bible.script ??= scriptOf(bible);
    const look = {};
    if (bible.lang) look.lang = bible.lang;
    if (bible.dir === 'rtl') look.dir = 'rtl';
    if (bible.script) look['data-script'] = bible.script;
    return look;
  },

  async remove(id) {
    await addedBibles.remove(id);
    this.bibles.delete(id);
    forget();
  },
};
