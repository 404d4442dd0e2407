// USFM (one book per file) to the reader's Bible package, and the check that a package
// is usable. Runs unchanged in the page and in Node (the build tools use it).
import { findReference } from './search.js';

export const BOOK_CODES = [
  'GEN', 'EXO', 'LEV', 'NUM', 'DEU', 'JOS', 'JDG', 'RUT', '1SA', '2SA', '1KI', '2KI', '1CH', '2CH', 'EZR', 'NEH',
  'EST', 'JOB', 'PSA', 'PRO', 'ECC', 'SNG', 'ISA', 'JER', 'LAM', 'EZK', 'DAN', 'HOS', 'JOL', 'AMO', 'OBA', 'JON',
  'MIC', 'NAM', 'HAB', 'ZEP', 'HAG', 'ZEC', 'MAL',
  'MAT', 'MRK', 'LUK', 'JHN', 'ACT', 'ROM', '1CO', '2CO', 'GAL', 'EPH', 'PHP', 'COL', '1TH', '2TH', '1TI', '2TI',
  'TIT', 'PHM', 'HEB', 'JAS', '1PE', '2PE', '1JN', '2JN', '3JN', 'JUD', 'REV',
];
export const FIRST_NEW_TESTAMENT = 39;
const newTestament = new Set(BOOK_CODES.slice(FIRST_NEW_TESTAMENT));
export const isNewTestament = (code) => newTestament.has(code);

const noBooks = 'No Bible books were found in that file.';

// Spans cut out with all their content, and added words, each up to the nearest closing marker.
const removed = 'f|fe|ef|x|ex|fig|ca|va|vp|rq|cat';
const removedSpans = { opening: new RegExp(`\\\\(${removed})\\s`, 'g'), closing: new RegExp(`\\\\(${removed})\\*`, 'g') };
const addedSpans = { opening: /\\\+?(add)\s/g, closing: /\\\+?(add)\*/g };
// Study-Bible sidebars are study material, dropped whole like a note.
const sidebars = { opening: /\\(esb)(?![a-z0-9])/g, closing: /\\(esb)e(?![a-z0-9])/g };
// A marker ends at its name: one written straight before another keeps a space after it, so
// that stripping what follows never joins the two (a milestone's own \* excepted).
const bareMarkers = /\\[a-z]+\d*(?=\\(?!\*))/g;
// Milestones (word alignment, quotation and section marks, verse ids): a name ending in -s or
// -e, or a bare name, with optional attributes, closed by \*. Their \* must go with them, or it
// glues the backslash to the next word.
const milestones = /\\\+?[a-z]+\d*(?:-[se](?![a-z0-9])[^\\]*|(?:\s*\|[^\\]*)?)\\\*/g;
// Older files leave start and end milestones open: their attributes run to the next marker or
// the end of the line.
const openMilestones = /\\\+?[a-z]+\d*-[se](?![a-z0-9])[ \t]*(?:\|[^\\\n]*)?/g;
// A table cell spanning columns (tcr1-2) is a cell like the others.
const cellRanges = /(\\t[ch][cr]?\d+)-\d+/g;
const noBreakSpaces = (text) => text.replaceAll('~', '\u00A0');
const wordSpans = /\\\+?w\s([^|\\]*)(\|[^\\]*)?\\\+?w\*/g;
const keptNotes = /^(?:f|fe|x)$/;
// The attributes of any character style, from the bar to its closing marker.
const attributes = /\|[^|\\]*(?=\\\+?[a-z]+\d*\*)/g;
// A bare \* that no milestone took goes whole, for the same reason, and so does every other
// asterisk but a closing marker's, which the first group keeps. Matched from the front, not by
// a look-behind: that is quadratic in JavaScriptCore on long runs of letters.
const strayAsterisks = /(\\\+?[A-Za-z]+\d?\*)|\\?\*/g;
const styles = 'wj|nd|tl|sc|qs|bd|it|bdit|em|bk|pn|qt|k|ord|no|sig|sls|w|dc|litl|lik|rb|pro|jmp|png|addpn|sup';
const closings = /\\\+?([a-z]+\d*)\*/g;
const addedMark = '\u0001';

const markers = /\\([a-z]+\d*)(?=\s|\\|$)/g;
const stopMarkers = new RegExp(markers.source, 'g');
const dropped = /^(?:id|ide|sts|rem|h\d?|toc\d|toca\d|mt\d?|mte\d?|cl|cp|cd|r|rq|imt\d?|is\d?|ip|im|io\d?|iot|ie|periph|ib)$/;
const headings = /^(?:s\d?|ms\d?|mr|sr|sp|qa)$/;
// Major headings that stand before a chapter marker open that chapter.
const majorHeadings = /^(?:ms\d?|mr)$/;
const poetry = /^(?:q\d?|qc|qr|qm\d?|li\d?|tr)$/;
const paragraphs = /^(?:p|m|mi|nb|pi\d?|pm|pmo|pmc|pmr|pc|b|lh|lf)$/;
// Right-to-left texts write direction marks inside ranges ("2\u200F-3"); they are not part of n.
const marks = '\u200E\u200F\u061C';
const directionMarks = new RegExp(`[${marks}]`, 'g');
const verseNumber = new RegExp(`^\\s*(\\d+[a-z]?(?:[${marks}]*[-–,][${marks}]*\\d+[a-z]?)?)\\s*`);
// No book has more chapters; a larger number is a fault in the file, not a place to fill up to.
const mostChapters = 200;

const tidy = (text) => text.replace(/[ \t\r\n]+/g, ' ');

// ——— Notes and Strong's numbers ———
// They travel through the conversion as anchors, a kind and an index into the book's list of
// what they stand for, written in noncharacters, which no text holds: every step that spaces
// or trims the text passes over them, and the finished verse says where each stood.
const NOTE = '\uFDD0';
const WORD = '\uFDD1';
const WORD_END = '\uFDD2';
const DIGIT = 0xFDD4;
const BASE = 28;
const mostAnchors = BASE ** 4;
const anyAnchor = /[\uFDD0-\uFDEF]/g;
const anchorRun = /[\uFDD0-\uFDEF]+/g;
const noteAnchors = /\uFDD0[\uFDD4-\uFDEF]{4}/g;
const unanchored = (text) => text.replace(anyAnchor, '');
const onlyAnchors = (text) => text.match(anchorRun)?.join('') ?? '';

function digitsOf(index) {
  let digits = '';
  for (let i = 0, rest = index; i < 4; i += 1, rest = Math.floor(rest / BASE)) digits = String.fromCharCode(DIGIT + (rest % BASE)) + digits;
  return digits;
}
// A book with more than BASE ** 4 of them keeps the first ones.
function anchor(kind, extras, value) {
  if (extras.length >= mostAnchors) return '';
  return kind + digitsOf(extras.push(value) - 1);
}
// Whether a text holds anything but spaces and anchors.
const hasWords = (text) => /[^\s\uFDD0-\uFDEF]/.test(text);
const isAnchor = (code) => code >= 0xFDD0 && code <= 0xFDEF;

// "strong:H07225 G0026" as ["H7225", "G26"]; whatever is no Strong's number goes. The same
// few thousand texts come again and again.
const knownNumbers = new Map();
export function strongNumbers(text) {
  const known = knownNumbers.get(text);
  if (known) return known;
  if (knownNumbers.size > 50000) knownNumbers.clear();
  const numbers = [];
  for (const part of text.split(/[\s,;]+/)) {
    const number = /^([HG])0*(\d+)$/i.exec(part.replace(/^.*:/, ''));
    if (number && Number(number[2]) > 0) numbers.push(number[1].toUpperCase() + number[2]);
  }
  knownNumbers.set(text, numbers);
  return numbers;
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
export function notePlaces(text) {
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
function parseNote(name, content) {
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

// The anchors of a finished verse text: the text without them, its notes and its words' numbers.
function settle(verse, extras) {
  const { t } = verse;
  if (!t.includes(NOTE) && !t.includes(WORD)) {
    if (t.includes(WORD_END)) verse.t = unanchored(t);
    return;
  }
  let text = '';
  let done = 0;
  const notes = [];
  const open = new Map();
  const spans = [];
  for (let i = 0; i < t.length; i += 1) {
    if (!isAnchor(t.charCodeAt(i))) continue;
    const kind = t[i];
    text += t.slice(done, i);
    done = i + 5;
    let index = 0;
    for (let d = i + 1; d < done; d += 1) index = index * BASE + t.charCodeAt(d) - DIGIT;
    i = done - 1;
    if (kind === NOTE) {
      const { k, ...rest } = extras[index];
      notes.push({ k, at: text.length, ...rest });
    } else if (kind === WORD) open.set(index, text.length);
    else if (open.has(index)) spans.push([open.get(index), text.length, extras[index], index]);
  }
  text += t.slice(done);
  verse.t = text;
  if (notes.length) verse.f = notes;
  const numbers = [];
  const bySpan = new Map();
  for (const [from, to, list] of spans.sort((a, b) => a[0] - b[0] || a[3] - b[3])) {
    let start = from;
    let end = to;
    while (start < end && /\s/.test(text[start])) start += 1;
    while (end > start && /\s/.test(text[end - 1])) end -= 1;
    if (start === end || !list.length) continue;
    const key = `${start} ${end}`;
    if (bySpan.has(key)) bySpan.get(key)[2] += ` ${list.join(' ')}`;
    else {
      const entry = [start, end, list.join(' ')];
      bySpan.set(key, entry);
      numbers.push(entry);
    }
  }
  if (numbers.length) verse.s = numbers;
}

// What a lazy expression from each opening to the nearest closing of its kind would replace,
// but finding every closing only once: an opening that is never closed would otherwise send
// the search to the end of the text again, for every such opening. With `stops`, a span also
// ends where a verse, chapter or paragraph starts before its closing, so that it never runs
// over verses.
function replaceSpans(text, { opening, closing }, content, stops) {
  const ends = new Map();
  for (const match of text.matchAll(closing)) {
    if (!ends.has(match[1])) ends.set(match[1], { at: 0, list: [] });
    ends.get(match[1]).list.push(match);
  }
  let result = '';
  let done = 0;
  for (const match of text.matchAll(opening)) {
    const start = match.index + match[0].length;
    if (match.index < done) continue;
    const kind = ends.get(match[1]) ?? { at: 0, list: [] };
    while (kind.at < kind.list.length && kind.list[kind.at].index < start) kind.at += 1;
    const end = kind.list[kind.at];
    const stop = stops ? nextStop(text, start, end?.index ?? text.length) : -1;
    if (!end && stop < 0) continue;
    const to = stop >= 0 ? stop : end.index;
    result += text.slice(done, match.index) + content(text.slice(start, to), match[1]);
    done = stop >= 0 ? stop : end.index + end[0].length;
  }
  return result + text.slice(done);
}

const structural = (name) => ['c', 'v', 'd'].includes(name) ||
  [dropped, headings, poetry, paragraphs].some((kind) => kind.test(name));

// Where the first verse, chapter, paragraph or heading marker between from and to stands, or -1.
function nextStop(text, from, to) {
  stopMarkers.lastIndex = from;
  for (let match = stopMarkers.exec(text); match && match.index < to; match = stopMarkers.exec(text)) {
    if (structural(match[1])) return match.index;
  }
  return -1;
}

// Character styles lose their markers and keep their content; a style without a name of its
// own is known by its closing marker (a stray one never hides a chapter, verse or paragraph).
function removeStyles(text) {
  const names = new Set(styles.split('|'));
  for (const match of text.matchAll(closings)) if (!structural(match[1])) names.add(match[1]);
  const openings = new RegExp(`\\\\\\+?(?:${[...names].join('|')})(?![A-Za-z0-9])\\s?`, 'g');
  return text.replace(closings, '').replace(openings, '');
}

// Zero-width anchors: the notes kept, the aligned words' numbers (a start milestone's numbers
// span to its end milestone) and those of \w words; other milestones go.
function milestoneAnchors(extras) {
  const open = [];
  return (milestone) => {
    const start = /^\\\+?zaln-s\b/.test(milestone);
    if (start) {
      const numbers = strongNumbers(/x-strong="([^"]*)"/.exec(milestone)?.[1] ?? '');
      const index = numbers.length ? extras.length : -1;
      open.push(index);
      return index < 0 ? '' : anchor(WORD, extras, numbers);
    }
    if (!/^\\\+?zaln-e\b/.test(milestone) || !open.length) return '';
    const index = open.pop();
    return index < 0 || index >= mostAnchors ? '' : WORD_END + digitsOf(index);
  };
}

function strip(source, extras) {
  // a book without aligned numbers or numbered words takes the quick way past them
  const milestone = source.includes('x-strong=') ? milestoneAnchors(extras) : '';
  const words = source.includes('strong=') ? numberedWords(extras) : '$1';
  const marked = source.replace(/^\uFEFF/, '').replace(anyAnchor, '').replace(cellRanges, '$1').replace(bareMarkers, '$& ')
    .replace(/¶\s?/g, '').replace(milestones, milestone).replace(openMilestones, milestone);
  const note = (content, name) => (keptNotes.test(name) ? anchor(NOTE, extras, parseNote(name, content)) : '');
  const text = replaceSpans(replaceSpans(marked, sidebars, () => ''), removedSpans, note, true)
    .replace(wordSpans, words)
    .replace(attributes, '')
    .replace(strayAsterisks, '$1');
  return noBreakSpaces(removeStyles(replaceSpans(text, addedSpans, (words) => `${addedMark}${words}${addedMark}`))
    .replaceAll(addedMark, '*'));
}

// A \w word with its numbers between anchors; one without keeps only its word.
function numberedWords(extras) {
  return (all, words, bar = '') => {
    const numbers = strongNumbers(/strong="([^"]*)"/.exec(bar)?.[1] ?? '');
    if (!numbers.length) return words;
    const index = extras.length;
    return anchor(WORD, extras, numbers) + words + (index < mostAnchors ? WORD_END + digitsOf(index) : '');
  };
}

function bookName(source, code) {
  for (const marker of [/\\toc2(?=\s)[ \t]*([^\\\n]*)/, /\\h(?=\s)[ \t]*([^\\\n]*)/]) {
    const name = tidy(noBreakSpaces(marker.exec(source)?.[1] ?? '')).trim();
    if (name) return name;
  }
  return code;
}

// A \d paragraph that holds only a verse marker and its text, up to a paragraph or poetry
// marker: that text is the verse's title, as in the psalms of many Bibles.
function holdsTitle(found, at) {
  if (found[at + 1]?.[1] !== 'v') return false;
  for (let i = at + 2; i < found.length; i += 1) {
    const name = found[i][1];
    if (poetry.test(name) || paragraphs.test(name)) return true;
    if (structural(name)) return false;
  }
  return false;
}

// The marker walk over the stripped text: chapters of verses with headings and styles.
function walk(text) {
  const chapters = [];
  let chapter = null;
  let verse = null;
  let pending = []; // [marker name, heading]
  let inside = 0; // how many pending headings the current verse's text runs past
  let style = '';
  let newLine = false;
  let titled = false;
  let title = null;

  let carried = ''; // the notes of headings, for the next verse
  const add = (raw) => {
    const words = tidy(raw);
    if (!verse) return;
    if (!hasWords(words)) {
      // anchors alone change no line or style
      if (title !== null) title += onlyAnchors(words);
      else verse.t += onlyAnchors(words);
      return;
    }
    if (title !== null) {
      title += words;
      return;
    }
    verse.t = newLine && hasWords(verse.t) ? `${verse.t.replace(/ +$/, '')}\n${words.replace(/^ +/, '')}` : verse.t + words;
    newLine = false;
    style = '';
    inside = pending.length;
  };
  // Headings given to a verse that already has its style keep the package's key order.
  const giveHeadings = (list) => {
    const { p } = verse;
    delete verse.p;
    verse.h = [...(verse.h ?? []), ...list];
    if (p) verse.p = p;
  };
  // A heading inside the chapter's last verse stays with it; major headings after it open
  // the next chapter; any other heading there is lost.
  const endChapter = () => {
    if (verse && inside) giveHeadings(pending.slice(0, inside).map(([, heading]) => heading));
    return pending.slice(inside).filter(([name]) => majorHeadings.test(name));
  };

  const found = [...text.matchAll(markers)];
  found.forEach((match, i) => {
    const name = match[1];
    const body = text.slice(match.index + match[0].length, found[i + 1]?.index ?? text.length);
    if (name === 'c') {
      const number = Number(/^\s*(\d+)/.exec(body)?.[1] ?? 0);
      pending = endChapter();
      chapter = [];
      if (number > 0 && number <= mostChapters) {
        while (chapters.length < number - 1) chapters.push(null);
        chapters[number - 1] = chapter;
      }
      verse = null;
      carried = '';
      inside = 0;
      style = 'p';
      newLine = false;
      title = null;
    } else if (name === 'v') {
      const number = verseNumber.exec(body);
      title = titled && number && chapter ? '' : null;
      titled = false;
      if (!number || !chapter) return;
      verse = { n: number[1].replace(directionMarks, ''), t: carried };
      carried = '';
      if (pending.length) verse.h = pending.map(([, heading]) => heading);
      if (style) verse.p = style;
      chapter.push(verse);
      pending = [];
      inside = 0;
      style = '';
      newLine = false;
      add(body.slice(number[0].length));
    } else if (dropped.test(name)) {
      // introductions, titles and the like are not shown
    } else if (headings.test(name) || name === 'd') {
      const heading = tidy(unanchored(body)).trim();
      carried += body.match(noteAnchors)?.join('') ?? '';
      if (heading) pending.push([name, name === 'd' ? { d: heading } : heading]);
      else if (name === 'd') titled = holdsTitle(found, i);
    } else {
      const line = poetry.test(name) ? 'q' : paragraphs.test(name) ? 'p' : '';
      if (line) [style, newLine] = [line, true];
      if (line && title !== null) {
        const d = tidy(unanchored(title)).trim();
        verse.t = (title.match(noteAnchors)?.join('') ?? '') + verse.t;
        title = null;
        // the verse's text starts at this line
        if (d) {
          giveHeadings([{ d }]);
          verse.p = line;
        }
      }
      add(name.startsWith('tc') ? ` ${body}` : body);
    }
  });
  endChapter();
  return chapters;
}

function finish(text) {
  if (!text.includes(NOTE) && !text.includes(WORD) && !text.includes(WORD_END)) {
    return text
      .replace(/\*\s*\*/g, ' ')
      .replace(/ {2,}/g, ' ')
      .replace(/ *\n */g, '\n')
      .trim();
  }
  // the same steps, passing over anchors and keeping them
  let done = text;
  if (done.includes('*')) {
    done = done.replace(/\*([\s\uFDD0-\uFDEF]*)\*/g, (_, inside) => {
      const space = inside.search(/\s/);
      return space < 0 ? `${inside} ` : `${onlyAnchors(inside.slice(0, space))} ${onlyAnchors(inside.slice(space))}`;
    });
  }
  done = done.replace(/ (?:[\uFDD0-\uFDEF]* )+/g, (run) => ` ${onlyAnchors(run)}`);
  if (done.includes('\n')) done = done.replace(/[ \uFDD0-\uFDEF]*\n[ \uFDD0-\uFDEF]*/g, (run) => run.replaceAll(' ', ''));
  return trimAnchored(done);
}

// trim(), keeping the anchors among the spaces it takes away
function trimAnchored(text) {
  const space = (i) => isAnchor(text.charCodeAt(i)) || /\s/.test(text[i]);
  let start = 0;
  let end = text.length;
  while (start < end && space(start)) start += 1;
  while (end > start && space(end - 1)) end -= 1;
  return onlyAnchors(text.slice(0, start)) + text.slice(start, end) + onlyAnchors(text.slice(end));
}

export function parseBook(source) {
  const code = /\\id\s+([A-Z0-9]{3})/.exec(source)?.[1];
  if (!code || !BOOK_CODES.includes(code)) return null;
  const extras = [];
  const chapters = walk(strip(source, extras));
  for (const chapter of chapters) {
    for (const verse of chapter ?? []) {
      verse.t = finish(verse.t);
      settle(verse, extras);
    }
  }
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
