// USFM (one book per file) to the reader's Bible package, and the check that a package
// is usable. Runs unchanged in the page and in Node (the build tools use it).

export const BOOK_CODES = [
  'GEN', 'EXO', 'LEV', 'NUM', 'DEU', 'JOS', 'JDG', 'RUT', '1SA', '2SA', '1KI', '2KI', '1CH', '2CH', 'EZR', 'NEH',
  'EST', 'JOB', 'PSA', 'PRO', 'ECC', 'SNG', 'ISA', 'JER', 'LAM', 'EZK', 'DAN', 'HOS', 'JOL', 'AMO', 'OBA', 'JON',
  'MIC', 'NAM', 'HAB', 'ZEP', 'HAG', 'ZEC', 'MAL',
  'MAT', 'MRK', 'LUK', 'JHN', 'ACT', 'ROM', '1CO', '2CO', 'GAL', 'EPH', 'PHP', 'COL', '1TH', '2TH', '1TI', '2TI',
  'TIT', 'PHM', 'HEB', 'JAS', '1PE', '2PE', '1JN', '2JN', '3JN', 'JUD', 'REV',
];
export const FIRST_NEW_TESTAMENT = 39;

const noBooks = 'No Bible books were found in that file.';

const removedSpans = /\\(f|fe|ef|x|ex|fig|ca|va|vp|rq)\s[\s\S]*?\\\1\*/g;
const wordSpans = /\\\+?w\s([^|\\]*)(?:\|[^\\]*)?\\\+?w\*/g;
const strayAsterisks = /(?<!\\\+?[A-Za-z]+\d?)\*/g;
const addedSpans = /\\\+?add\s([\s\S]*?)\\\+?add\*/g;
const styles = 'wj|nd|tl|sc|qs|bd|it|bdit|em|bk|pn|qt|k|ord|no|sig|sls|w|dc|litl|lik|rb|pro|jmp|png|addpn|sup';
const styleClosings = new RegExp(`\\\\\\+?(?:${styles})\\*`, 'g');
const styleOpenings = new RegExp(`\\\\\\+?(?:${styles})(?![A-Za-z0-9])\\s?`, 'g');
const addedMark = '\u0001';

const markers = /\\([a-z]+\d*)(?=\s|\\|$)/g;
const dropped = /^(?:id|ide|sts|rem|h\d?|toc\d|toca\d|mt\d?|mte\d?|cl|cp|cd|r|rq|imt\d?|is\d?|ip|im|io\d?|iot|ie|periph|ib)$/;
const headings = /^(?:s\d?|ms\d?|mr|sp|qa)$/;
const poetry = /^(?:q\d?|qc|qr|qm\d?|li\d?|tr)$/;
const paragraphs = /^(?:p|m|mi|nb|pi\d?|pm|pmo|pmc|pmr|pc|b)$/;
const verseNumber = /^\s*(\d+[a-z]?(?:[-–,]\d+[a-z]?)?)\s*/;

const tidy = (text) => text.replace(/[ \t\r\n]+/g, ' ');

function strip(source) {
  return source
    .replace(/^\uFEFF/, '')
    .replace(/¶\s?/g, '')
    .replace(removedSpans, '')
    .replace(wordSpans, '$1')
    .replace(strayAsterisks, '')
    .replace(addedSpans, `${addedMark}$1${addedMark}`)
    .replace(styleClosings, '')
    .replace(styleOpenings, '')
    .replaceAll(addedMark, '*');
}

function bookName(source, code) {
  for (const marker of [/\\toc2(?=\s)[ \t]*([^\\\n]*)/, /\\h(?=\s)[ \t]*([^\\\n]*)/]) {
    const name = tidy(marker.exec(source)?.[1] ?? '').trim();
    if (name) return name;
  }
  return code;
}

// The marker walk over the stripped text: chapters of verses with headings and styles.
function walk(text) {
  const chapters = [];
  let chapter = null;
  let verse = null;
  let pending = [];
  let style = '';
  let newLine = false;

  const add = (raw) => {
    const words = tidy(raw);
    if (!verse || words.trim() === '') return;
    verse.t = newLine && verse.t !== '' ? `${verse.t.replace(/ +$/, '')}\n${words.replace(/^ +/, '')}` : verse.t + words;
    newLine = false;
    style = '';
  };

  const found = [...text.matchAll(markers)];
  found.forEach((match, i) => {
    const name = match[1];
    const body = text.slice(match.index + match[0].length, found[i + 1]?.index ?? text.length);
    if (name === 'c') {
      const number = Number(/^\s*(\d+)/.exec(body)?.[1] ?? 0);
      chapter = [];
      if (number > 0) {
        while (chapters.length < number - 1) chapters.push(null);
        chapters[number - 1] = chapter;
      }
      verse = null;
      pending = [];
      style = 'p';
      newLine = false;
    } else if (name === 'v') {
      const number = verseNumber.exec(body);
      if (!number || !chapter) return;
      verse = { n: number[1], t: '' };
      if (pending.length) verse.h = pending;
      if (style) verse.p = style;
      chapter.push(verse);
      pending = [];
      style = '';
      newLine = false;
      add(body.slice(number[0].length));
    } else if (dropped.test(name)) {
      // introductions, titles and the like are not shown
    } else if (headings.test(name) || name === 'd') {
      const heading = tidy(body).trim();
      if (heading) pending.push(name === 'd' ? { d: heading } : heading);
    } else {
      if (poetry.test(name)) [style, newLine] = ['q', true];
      else if (paragraphs.test(name)) [style, newLine] = ['p', true];
      add(name.startsWith('tc') ? ` ${body}` : body);
    }
  });
  return chapters;
}

function finish(text) {
  return text
    .replace(/\*\s*\*/g, ' ')
    .replace(/ {2,}/g, ' ')
    .replace(/ *\n */g, '\n')
    .trim();
}

export function parseBook(source) {
  const code = /\\id\s+([A-Z0-9]{3})/.exec(source)?.[1];
  if (!code || !BOOK_CODES.includes(code)) return null;
  const chapters = walk(strip(source));
  for (const chapter of chapters) for (const verse of chapter ?? []) verse.t = finish(verse.t);
  return { code, name: bookName(source, code), chapters };
}

export function buildBible(sources, meta) {
  const books = sources
    .map(parseBook)
    .filter((book) => book && book.chapters.length > 0)
    .sort((a, b) => BOOK_CODES.indexOf(a.code) - BOOK_CODES.indexOf(b.code));
  return { format: 1, ...meta, books };
}

export function countVerses(bible) {
  let count = 0;
  for (const book of bible.books) for (const chapter of book.chapters) count += chapter?.length ?? 0;
  return count;
}

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

function usable(bible) {
  if (!isObject(bible) || bible.format !== 1 || !Array.isArray(bible.books) || bible.books.length === 0) return false;
  let verses = 0;
  for (const book of bible.books) {
    if (!isObject(book) || !BOOK_CODES.includes(book.code) || typeof book.name !== 'string') return false;
    if (!Array.isArray(book.chapters)) return false;
    for (const chapter of book.chapters) {
      if (chapter === null) continue;
      if (!Array.isArray(chapter)) return false;
      for (const verse of chapter) {
        if (!isObject(verse) || typeof verse.t !== 'string' || verse.n === undefined) return false;
        verses += 1;
      }
    }
  }
  return verses > 0;
}

export function checkBible(bible) {
  if (!usable(bible)) throw new Error(noBooks);
  return bible;
}
