// Where the reader is and how the page names places: the chapter read, the Bibles shown, and a
// passage's label and words.
import { el } from './dom.js';
import { library } from './library.js';
import { settings, notes } from './store.js';
import { readable } from './search.js';

// Verse numbers ("3a", "1-2") compare by the number they begin with.
export const number = (n) => parseInt(n, 10);
export const covers = (place, n) => number(place.from) <= number(n) && number(n) <= number(place.to);
export const comparing = () => settings.compare && settings.second !== settings.main;
export const shownIds = () => (comparing() ? [settings.main, settings.second] : [settings.main]);
export const at = () => ({ book: settings.at.book, chapter: settings.at.chapter });
export const chapterNotes = () => notes.inChapter(settings.at.book, settings.at.chapter);

export function bookName(code, id = settings.main) {
  return library.book(id, code)?.name ?? library.book('kjv', code)?.name ?? code;
}

export function label(place, id) {
  let text = `${bookName(place.book, id)} ${place.chapter}`;
  if (place.from) text += `:${place.from}`;
  if (place.to && place.to !== place.from) text += `–${place.to}`;
  return text;
}

// A Bible's own words among the page's English: its language and alphabet, isolated so that
// a right-to-left name keeps its numbers in order beside other text.
export function ownWords(text, id = settings.main) {
  const { dir, ...look } = library.look(id);
  return el('bdi', look, text);
}

export const placeLabel = (place, id) => ownWords(label(place, id), id);

// What stands for a passage the Bible does not have.
export const missing = (place) => (place.from && place.from === place.to
  ? `Verse ${place.from} is not in this Bible.`
  : 'Not in this Bible. Choose another Bible in Settings.');

// Each chapter's verses as `passage` gives them, with their numbers, made once per chapter:
// the notes panel asks for the passages of thousands of notes.
const readableChapters = new WeakMap();

function readableChapter(verses) {
  if (!readableChapters.has(verses)) {
    readableChapters.set(verses, verses.map((verse) => ({ n: verse.n, text: readable(verse.t), number: number(verse.n) })));
  }
  return readableChapters.get(verses);
}

export function passage(place, id = settings.main) {
  const [from, to] = [number(place.from), number(place.to)];
  return readableChapter(library.chapter(id, place.book, place.chapter))
    .filter((verse) => !place.from || (from <= verse.number && verse.number <= to))
    .map(({ n, text }) => ({ n, text }));
}
