// Notes, cross references and Strong's numbers in USFM, for the converter: the anchors they
// travel through the conversion as, a note's content as runs and places, and a finished
// verse's notes and numbers.
import { BOOK_CODES } from './books.js';
import { findReference } from './search.js';
import { attributes, isSpace, noBreakSpaces, tidy } from './usfm-markup.js';

// They travel through the conversion as anchors, a kind and an index into the book's list of
// what they stand for, written in noncharacters, which no text holds: every step that spaces
// or trims the text passes over them, and the finished verse says where each stood.
export const NOTE = '\uFDD0';
export const WORD = '\uFDD1';
export const WORD_END = '\uFDD2';
const NOTE_CODE = 0xFDD0;
const WORD_CODE = 0xFDD1;
const DIGIT = 0xFDD4;
const BASE = 28;
export const mostAnchors = BASE ** 4;
export const anyAnchor = /[\uFDD0-\uFDEF]/g;
const anchorRun = /[\uFDD0-\uFDEF]+/g;
export const noteAnchors = /\uFDD0[\uFDD4-\uFDEF]{4}/g;
export const unanchored = (text) => text.replace(anyAnchor, '');
export const onlyAnchors = (text) => text.match(anchorRun)?.join('') ?? '';

// Every word of a book with numbers takes an index, so each index's digits are made once.
const allDigits = [];
export function digitsOf(index) {
  if (allDigits[index] !== undefined) return allDigits[index];
  let digits = '';
  for (let i = 0, rest = index; i < 4; i += 1, rest = Math.floor(rest / BASE)) digits = String.fromCharCode(DIGIT + (rest % BASE)) + digits;
  allDigits[index] = digits;
  return digits;
}
// A book with more than BASE ** 4 of them keeps the first ones.
export function anchor(kind, extras, value) {
  if (extras.length >= mostAnchors) return '';
  return kind + digitsOf(extras.push(value) - 1);
}
// Whether a text holds anything but spaces and anchors.
export const hasWords = (text) => /[^\s\uFDD0-\uFDEF]/.test(text);
export const isAnchor = (code) => code >= 0xFDD0 && code <= 0xFDEF;

// "strong:H07225 G0026" as "H7225 G26"; whatever is no Strong's number goes. The same few
// thousand texts come again and again.
const knownNumbers = new Map();
export function strongNumbers(text) {
  const known = knownNumbers.get(text);
  if (known !== undefined) return known;
  if (knownNumbers.size > 50000) knownNumbers.clear();
  const numbers = [];
  for (const part of text.split(/[\s,;]+/)) {
    // An extended number's letter ("H1254a") names a sense of the same entry.
    const number = /^([HG])0*(\d+)[a-z]?$/i.exec(part.replace(/^.*:/, ''));
    if (number && Number(number[2]) > 0) numbers.push(number[1].toUpperCase() + number[2]);
  }
  const joined = numbers.join(' ');
  knownNumbers.set(text, joined);
  return joined;
}

// English book names and the short forms notes use, for the places of cross references.
const englishBooks = [
  'Genesis', 'Exodus', 'Leviticus', 'Numbers', 'Deuteronomy', 'Joshua', 'Judges', 'Ruth', '1 Samuel', '2 Samuel',
  '1 Kings', '2 Kings', '1 Chronicles', '2 Chronicles', 'Ezra', 'Nehemiah', 'Esther', 'Job', 'Psalms', 'Proverbs',
  'Ecclesiastes', 'Song of Solomon', 'Isaiah', 'Jeremiah', 'Lamentations', 'Ezekiel', 'Daniel', 'Hosea', 'Joel',
  'Amos', 'Obadiah', 'Jonah', 'Micah', 'Nahum', 'Habakkuk', 'Zephaniah', 'Haggai', 'Zechariah', 'Malachi',
  'Matthew', 'Mark', 'Luke', 'John', 'Acts', 'Romans', '1 Corinthians', '2 Corinthians', 'Galatians', 'Ephesians',
  'Philippians', 'Colossians', '1 Thessalonians', '2 Thessalonians', '1 Timothy', '2 Timothy', 'Titus', 'Philemon',
  'Hebrews', 'James', '1 Peter', '2 Peter', '1 John', '2 John', '3 John', 'Jude', 'Revelation',
];
const shortNames = {
  DEU: 'Dt', '1KI': '1 Kgs', '2KI': '2 Kgs', PSA: 'Pss', SNG: 'Song of Songs', DAN: 'Dn', JOL: 'Jl', HAB: 'Hb',
  HAG: 'Hg', MAT: 'Mt', MRK: 'Mk', LUK: 'Lk', JHN: 'Jn', ROM: 'Rm', PHM: 'Phlm', JAS: 'Jm', '1PE': '1 Pt',
  '2PE': '2 Pt', '1JN': '1 Jn', '2JN': '2 Jn', '3JN': '3 Jn', REV: 'Rv',
};
const chapterCounts = [50, 40, 27, 36, 34, 24, 21, 4, 31, 24, 22, 25, 29, 36, 10, 13, 10, 42, 150, 31, 12, 8, 66, 52, 5,
  48, 12, 14, 3, 9, 1, 4, 7, 3, 3, 3, 2, 14, 4, 28, 16, 24, 21, 28, 16, 16, 13, 6, 6, 4, 4, 5, 3, 6, 4, 3, 1, 13, 5, 5,
  3, 5, 1, 1, 1, 22];
let englishBible;
function english() {
  if (!englishBible) {
    const books = BOOK_CODES.map((code, i) => ({ code, name: englishBooks[i], chapters: Array(chapterCounts[i]).fill(true) }));
    const short = Object.entries(shortNames).map(([code, name]) => ({ ...books.find((b) => b.code === code), name }));
    englishBible = [{ books: [...books, ...short] }];
  }
  return englishBible;
}

// "Gen 1:3-5; 2:4; Jn 3:16." as places; a part without a book of its own is in the last one named.
function notePlaces(text) {
  const places = [];
  for (const part of text.split(/[;\n]/)) {
    const typed = part.trim().replace(/[.,]+$/, '');
    if (!typed) continue;
    let place = findReference(typed, english());
    if (!place && places.length && /^\d+[:.]/.test(typed)) place = findReference(`${places.at(-1).book} ${typed}`, english());
    if (place) places.push(place);
  }
  return places;
}

const noteMarker = /\\\+?([a-z]+\d*)(?:(\*)|\s?)/g;
const noteStyles = { fr: 'r', xo: 'r', fq: 'q', xq: 'q', fqa: 'qa', xt: 'xt' };
// The note styles that hold until the next one; a closing marker of any of them ends it.
const noteOwn = /^(?:f[a-z]*|x[a-z]*)$/;

// A note's content (after its opening marker) as { k, r, t, x }, its empty fields left out.
export function parseNote(name, content) {
  const body = content.replace(/^\s*[^\s\\]\s?/, '').replace(attributes, '');
  const pieces = [];
  let style = '';
  let at = 0;
  const take = (end) => {
    if (end > at) pieces.push([style, noBreakSpaces(body.slice(at, end).replace(/\*/g, ''))]);
  };
  for (const match of body.matchAll(noteMarker)) {
    take(match.index);
    at = match.index + match[0].length;
    const marker = match[1];
    if (!noteOwn.test(marker)) continue;
    style = match[2] ? '' : noteStyles[marker] ?? '';
  }
  take(body.length);
  const note = { k: name === 'x' ? 'x' : 'f' };
  const r = tidy(pieces.filter(([kind]) => kind === 'r').map(([, text]) => text).join('')).trim();
  if (r) note.r = r;
  const runs = [];
  for (const [kind, text] of pieces) {
    if (kind === 'r') continue;
    const words = tidy(unanchored(text));
    if (kind === 'q' || kind === 'qa') {
      const inner = words.trim();
      if (words.startsWith(' ')) runs.push(' ');
      if (inner) runs.push({ [kind]: inner });
      if (inner && words.endsWith(' ')) runs.push(' ');
    } else if (words) {
      runs.push(words);
    }
  }
  const merged = [];
  for (const run of runs) {
    if (typeof run === 'string' && typeof merged.at(-1) === 'string') merged[merged.length - 1] = tidy(merged.at(-1) + run);
    else merged.push(run);
  }
  if (typeof merged[0] === 'string') merged[0] = merged[0].trimStart();
  if (typeof merged.at(-1) === 'string') merged[merged.length - 1] = merged.at(-1).trimEnd();
  const t = merged.filter((run) => run !== '');
  if (t.length) note.t = t;
  const x = notePlaces(pieces.filter(([kind]) => kind === 'xt').map(([, text]) => text).join(';'));
  if (x.length) note.x = x;
  return note;
}

// The anchors of a book's finished verse texts: each verse's text without them, its notes and
// its words' numbers. Where each word's span opened is kept by index for the whole book (with
// the verse it opened in), not in a map per verse: a book has hundreds of thousands of them.
export function settler(extras) {
  const openAt = new Int32Array(extras.length);
  const openIn = new Int32Array(extras.length);
  let serial = 0;
  // the spans of one verse, as [from, to, index] in flat runs
  const spans = [];
  return (verse) => {
    const { t } = verse;
    if (!t.includes(NOTE) && !t.includes(WORD)) {
      if (t.includes(WORD_END)) verse.t = unanchored(t);
      return;
    }
    serial += 1;
    spans.length = 0;
    let text = '';
    let done = 0;
    const notes = [];
    for (let i = 0; i < t.length; i += 1) {
      const kind = t.charCodeAt(i);
      if (!isAnchor(kind)) continue;
      text += t.slice(done, i);
      done = i + 5;
      let index = 0;
      for (let d = i + 1; d < done; d += 1) index = index * BASE + t.charCodeAt(d) - DIGIT;
      i = done - 1;
      if (kind === NOTE_CODE) {
        const { k, ...rest } = extras[index];
        notes.push({ k, at: text.length, ...rest });
      } else if (kind === WORD_CODE) {
        openAt[index] = text.length;
        openIn[index] = serial;
      } else if (openIn[index] === serial) spans.push(openAt[index], text.length, index);
    }
    text += t.slice(done);
    verse.t = text;
    if (notes.length) verse.f = notes;
    const numbers = wordNumbers(text, inOrder(spans), extras);
    if (numbers.length) verse.s = numbers;
  };
}

// Spans as [from, to, index] runs, ordered by where they open and then by index: closed in
// order, as most are, they are in that order already.
function inOrder(spans) {
  let sorted = true;
  for (let i = 3; i < spans.length && sorted; i += 3) sorted = spans[i - 3] < spans[i] || (spans[i - 3] === spans[i] && spans[i - 1] < spans[i + 2]);
  if (sorted) return spans;
  const list = [];
  for (let i = 0; i < spans.length; i += 3) list.push(spans.slice(i, i + 3));
  return list.sort((a, b) => a[0] - b[0] || a[2] - b[2]).flat();
}

// Each span's [start, end, numbers] without the white space at its ends; spans over the same
// words share one entry. Entries come in the order of their starts, so an equal one is looked
// up only once a start does not follow the one before.
function wordNumbers(text, spans, extras) {
  const numbers = [];
  let bySpan = null;
  for (let i = 0; i < spans.length; i += 3) {
    let start = spans[i];
    let end = spans[i + 1];
    const list = extras[spans[i + 2]];
    while (start < end && isSpace(text.charCodeAt(start))) start += 1;
    while (end > start && isSpace(text.charCodeAt(end - 1))) end -= 1;
    if (start === end || !list) continue;
    const last = numbers.at(-1);
    if (!bySpan && last && start <= last[0]) bySpan = new Map(numbers.map((entry) => [entry[0] * (text.length + 1) + entry[1], entry]));
    const key = start * (text.length + 1) + end;
    const same = bySpan?.get(key);
    if (same) same[2] += ` ${list}`;
    else {
      const entry = [start, end, list];
      bySpan?.set(key, entry);
      numbers.push(entry);
    }
  }
  return numbers;
}
