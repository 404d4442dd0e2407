// Whether a Bible package is usable as it is drawn and searched: its books, chapters and
// verses, and the notes and Strong's numbers verses may carry, each of the right form.
import { BOOK_CODES } from './books.js';

const noBooks = 'No Bible books were found in that file.';

export const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

// Headings are section headings (text) or descriptive titles ({ d: text }).
const isHeading = (heading) => typeof heading === 'string' || (isObject(heading) && typeof heading.d === 'string');
const isVerse = (verse) => isObject(verse) && typeof verse.t === 'string' && typeof verse.n === 'string' &&
  (verse.h === undefined || (Array.isArray(verse.h) && verse.h.every(isHeading))) &&
  (verse.p === undefined || verse.p === 'p' || verse.p === 'q');

const isCount = (value, most) => Number.isInteger(value) && value >= 0 && value <= most;
const isText = (value) => typeof value === 'string' && value !== '';
const isRun = (run) => typeof run === 'string' ||
  (isObject(run) && Object.keys(run).length === 1 && (isText(run.q) || isText(run.qa)));
const isPlace = (place) => isObject(place) && BOOK_CODES.includes(place.book) && Number.isInteger(place.chapter) &&
  place.chapter > 0 && (place.from === undefined ? place.to === undefined : isText(place.from) && isText(place.to));
const isNote = (note, length) => isObject(note) && (note.k === 'f' || note.k === 'x') && isCount(note.at, length) &&
  (note.r === undefined || typeof note.r === 'string') &&
  (note.t === undefined || (Array.isArray(note.t) && note.t.every(isRun))) &&
  (note.x === undefined || (Array.isArray(note.x) && note.x.every(isPlace)));
const strongs = /^[HG][1-9]\d*(?: [HG][1-9]\d*)*$/;
const isNumbered = (word, length) => Array.isArray(word) && word.length === 3 && isCount(word[0], length) &&
  isCount(word[1], length) && word[0] < word[1] && typeof word[2] === 'string' && strongs.test(word[2]);

// What is wrong with a verse's notes or Strong's numbers, if anything.
function extrasProblem(verse) {
  const length = verse.t.length;
  if (verse.f !== undefined && !(Array.isArray(verse.f) && verse.f.every((note) => isNote(note, length)))) {
    return (place) => `a note of ${place} is`;
  }
  if (verse.s !== undefined && !(Array.isArray(verse.s) && verse.s.every((word) => isNumbered(word, length)))) {
    return (place) => `the Strong's numbers of ${place} are`;
  }
  return null;
}

// The first verse whose notes or numbers are not of their form, as a message, or null.
function damage(bible) {
  for (const book of bible.books) {
    for (const [c, chapter] of book.chapters.entries()) {
      for (const verse of chapter ?? []) {
        const what = extrasProblem(verse);
        if (what) return `The Bible file is damaged: ${what(`${book.name} ${c + 1}:${verse.n}`)} not of the right form.`;
      }
    }
  }
  return null;
}

// Whether a package holds books and verses of the shapes the reader draws.
function hasBooks(bible) {
  if (!isObject(bible) || bible.format !== 1 || !Array.isArray(bible.books) || bible.books.length === 0) return false;
  let verses = 0;
  for (const book of bible.books) {
    if (!isObject(book) || !BOOK_CODES.includes(book.code) || typeof book.name !== 'string') return false;
    if (!Array.isArray(book.chapters)) return false;
    for (const chapter of book.chapters) {
      if (chapter === null) continue;
      if (!Array.isArray(chapter) || !chapter.every(isVerse)) return false;
      verses += chapter.length;
    }
  }
  return verses > 0;
}

export const isUsable = (bible) => hasBooks(bible) && damage(bible) === null;

export function checkBible(bible) {
  if (!hasBooks(bible)) throw new Error(noBooks);
  const problem = damage(bible);
  if (problem) throw new Error(problem);
  return bible;
}
