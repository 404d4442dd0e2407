// USFM (one book per file) to the reader's Bible package. Runs unchanged in the page and in
// Node (the build tools use it).
import { BOOK_CODES, bookCode } from './books.js';
import { attributes, isSpace, noBreakSpaces, styles, tidy } from './usfm-markup.js';
import { NOTE, WORD, WORD_END, anchor, unanchored, onlyAnchors, hasWords, isAnchor, noteAnchors, settler, parseNote, strongNumbers, mostAnchors, digitsOf, anyAnchor } from './usfm-notes.js';

// Spans cut out with all their content, and added words, each up to the nearest closing marker.
const removed = 'f|fe|ef|x|ex|fig|ca|va|vp|rq|cat';
const removedSpans = { opening: new RegExp(`\\\\(${removed})\\s`, 'g'), closing: new RegExp(`\\\\(${removed})\\*`, 'g') };
const addedSpans = { opening: /\\\+?(add)\s/g, closing: /\\\+?(add)\*/g };
// Study-Bible sidebars are study material, dropped whole like a note; they hold paragraphs and
// headings of their own, so only a chapter or verse ends one left open.
const sidebars = { opening: /\\(esb)(?![a-z0-9])/g, closing: /\\(esb)e(?![a-z0-9])/g };
const chapterOrVerse = (name) => name === 'c' || name === 'v';
// What no reader is shown: control characters but tabs and line breaks, a backslash that starts
// no marker (a lone one, the first of a doubled one) and the optional line break "//" (not the
// "//" of an address after its colon). A chapter or verse marker written straight before its
// number (\c18) is that marker and number.
const unshown = /[\0-\x08\x0B\x0C\x0E-\x1F\x7F-\x9F]|\\(?:([cv])(?=\d)|(?![a-z+*]))|(:?)\/\//g;
const shown = (all, marker, colon) => (marker ? `\\${marker} ` : colon ? all : '');
// A marker ends at its name: one written straight before another keeps a space after it, so
// that stripping what follows never joins the two (a milestone's own \* excepted).
const bareMarkers = /\\[a-z]+\d*(?=\\(?!\*))/g;
// Milestones (word alignment, quotation and section marks, verse ids): a name ending in -s or
// -e, or a bare name, with optional attributes, closed by \*. Their \* must go with them, or it
// glues the backslash to the next word.
const milestones = /\\\+?[a-z]+\d*(?:-[se](?![a-z0-9])[^\\]*|(?:\s*\|[^\\]*)?)\\\*/g;
// Older files leave start and end milestones open: their attributes run to the next marker or
// the end of the line, but words after named ones (key="value") are verse text.
const openMilestones = /\\\+?[a-z]+\d*-[se](?![a-z0-9])[ \t]*(?:\|(?:[ \t]*[\w-]+="[^"\\\n]*")+|\|[^\\\n]*)?/g;
// A table cell spanning columns (tcr1-2) is a cell like the others.
const cellRanges = /(\\t[ch][cr]?\d+)-\d+/g;
const keptNotes = /^(?:f|fe|x)$/;
// A bare \* that no milestone took goes whole, for the same reason, and so does every other
// asterisk but a closing marker's, which the first group keeps. Matched from the front, not by
// a look-behind: that is quadratic in JavaScriptCore on long runs of letters.
const strayAsterisks = /(\\\+?[A-Za-z]+\d?\*)|\\?\*/g;
const closings = /\\\+?([a-z]+\d*)\*/g;
const addedMark = '\u0001';

const markers = /\\([a-z]+\d*)(?=\s|\\|$)/g;
const stopMarkers = new RegExp(markers.source, 'g');
// The file's identity, titles and labels and every paragraph of an introduction go: they are
// no verse's words, and words before a book's first verse are kept for that verse.
const dropped = /^(?:id|ide|usfm|i(?:mte?|s|pi?|mi?|pq|mq|pr|q|b|li|ot|o|ex|e)\d?|sts|rem|restore|h\d?|toc\d|toca\d|mt\d?|mte\d?|cl|cp|cd|r|rq|periph)$/;
const headings = /^(?:s\d?|ms\d?|mr|sr|sp|qa)$/;
const poetry = /^(?:q\d?|qc|qr|qm\d?|li\d?|tr)$/;
const paragraphs = /^(?:p|m|mi|nb|pi\d?|pm|pmo|pmc|pmr|pc|b|lh|lf)$/;
// Right-to-left texts write direction marks inside ranges ("2\u200F-3"); they are not part of n.
const marks = '\u200E\u200F\u061C';
const directionMarks = new RegExp(`[${marks}]`, 'g');
// A letter after the digits is part of the number (7a) only when no other letter follows it: in
// "28therefore" the verse is 28 and the word stays whole.
const part = '\\d+(?:[a-z](?!\\p{L}))?';
const verseNumber = new RegExp(`^\\s*(${part}(?:[${marks}]*[-–,][${marks}]*${part})?)\\s*`, 'u');
// No book has more chapters; a larger number is a fault in the file, not a place to fill up to.
const mostChapters = 200;

// What a lazy expression from each opening to the nearest closing of its kind would replace,
// but finding every closing only once: an opening that is never closed would otherwise send
// the search to the end of the text again, for every such opening. With `stops`, a test on
// marker names, a span also ends where such a marker (a verse, chapter or paragraph) stands
// before its closing, so that it never runs over verses.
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
    const stop = stops ? nextStop(text, start, end?.index ?? text.length, stops) : -1;
    if (!end && stop < 0) continue;
    const to = stop >= 0 ? stop : end.index;
    result += text.slice(done, match.index) + content(text.slice(start, to), match[1]);
    done = stop >= 0 ? stop : end.index + end[0].length;
  }
  return result + text.slice(done);
}

const structural = (name) => ['c', 'v', 'd'].includes(name) ||
  [dropped, headings, poetry, paragraphs].some((kind) => kind.test(name));

// Where the first marker that `stops` between from and to stands, or -1.
function nextStop(text, from, to, stops) {
  stopMarkers.lastIndex = from;
  for (let match = stopMarkers.exec(text); match && match.index < to; match = stopMarkers.exec(text)) {
    if (stops(match[1])) return match.index;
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

// A replace that only a text holding one of `needles` needs: looking for a string is quicker than
// running the expression over the whole book.
const replaceIf = (text, needles, pattern, by) => ([needles].flat().some((needle) => text.includes(needle)) ? text.replace(pattern, by) : text);

function strip(source, extras) {
  // a book without aligned numbers or numbered words takes the quick way past them
  const milestone = source.includes('x-strong=') ? milestoneAnchors(extras) : '';
  const words = source.includes('strong=') ? numberedWords(extras) : (word) => word;
  let marked = source.replace(/^\uFEFF/, '').replace(unshown, shown).replace(anyAnchor, '');
  marked = replaceIf(marked, ['\\tc', '\\th'], cellRanges, '$1').replace(bareMarkers, '$& ');
  marked = replaceIf(replaceIf(marked, '¶', /¶\s?/g, ''), '\\*', milestones, milestone);
  marked = replaceIf(marked, ['-s', '-e'], openMilestones, milestone);
  const note = (content, name) => (keptNotes.test(name) ? anchor(NOTE, extras, parseNote(name, content)) : '');
  const unsided = marked.includes('\\esb') ? replaceSpans(marked, sidebars, () => '', chapterOrVerse) : marked;
  const spanned = replaceSpans(unsided, removedSpans, note, structural);
  const text = replaceIf(replaceWords(spanned, words), '|', attributes, '').replace(strayAsterisks, '$1');
  return noBreakSpaces(removeStyles(replaceSpans(text, addedSpans, addedWords, structural))
    .replaceAll(addedMark, '*'));
}

// Added words between marks; the white space that ends them (before the marker that ended a
// span left open) stays outside.
function addedWords(words) {
  const end = words.trimEnd();
  return `${addedMark}${end}${addedMark}${words.slice(end.length)}`;
}

const BACKSLASH = 0x5C;
const PLUS = 0x2B;
const BAR = 0x7C;
// Where the marker \w (or \+w) that starts at `at` ends, or -1 when none does.
function wordMarkerEnd(text, at) {
  let i = at + 1;
  if (text.charCodeAt(i) === PLUS) i += 1;
  return text[i] === 'w' ? i + 1 : -1;
}

// Each word span (\w words|attributes\w*) as `word(words, attributes)` makes it. A scan from
// backslash to backslash: the whole book's words at a time, without a match object for each.
function replaceWords(text, word) {
  let result = '';
  let done = 0;
  for (let at = text.indexOf('\\'); at >= 0; at = text.indexOf('\\', at + 1)) {
    const opened = wordMarkerEnd(text, at);
    if (opened < 0 || !isSpace(text.charCodeAt(opened))) continue;
    let i = opened + 1;
    while (i < text.length && text.charCodeAt(i) !== BAR && text.charCodeAt(i) !== BACKSLASH) i += 1;
    const wordsEnd = i;
    while (i < text.length && text.charCodeAt(i) !== BACKSLASH) i += 1;
    const closed = i < text.length ? wordMarkerEnd(text, i) : -1;
    if (closed < 0 || text[closed] !== '*') continue;
    result += text.slice(done, at) + word(text.slice(opened + 1, wordsEnd), text.slice(wordsEnd, i));
    done = closed + 1;
    at = closed;
  }
  return done ? result + text.slice(done) : text;
}

const strongAttribute = /strong="([^"]*)"/;
// A \w word with its numbers between anchors; one without keeps only its word.
function numberedWords(extras) {
  return (words, bar) => {
    const numbers = strongNumbers(strongAttribute.exec(bar)?.[1] ?? '');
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
  let last = null; // the verse made last
  let waiting = ''; // words before the book's first verse, for that verse
  const add = (raw) => {
    const words = tidy(raw);
    // Words before a chapter's first verse go on in the verse before them: the chapter began
    // inside that verse.
    const to = verse ?? last;
    if (!to) {
      waiting += words;
      return;
    }
    if (!hasWords(words)) {
      // anchors alone change no line or style
      if (title !== null) title += onlyAnchors(words);
      else to.t += onlyAnchors(words);
      return;
    }
    if (title !== null) {
      title += words;
      return;
    }
    to.t = newLine && hasWords(to.t) ? `${to.t.replace(/ +$/, '')}\n${words.replace(/^ +/, '')}` : to.t + words;
    newLine = false;
    if (!verse) return; // the chapter's first verse keeps its style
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
  // A heading inside the chapter's last verse stays with it; the headings after it open the
  // next chapter.
  const endChapter = () => {
    if (verse && inside) giveHeadings(pending.slice(0, inside).map(([, heading]) => heading));
    return pending.slice(inside);
  };
  // Chapter n, made where there is none yet: a chapter printed again, in parts out of order,
  // goes on where it stopped.
  const chapterAt = (number) => {
    while (chapters.length < number) chapters.push(null);
    chapters[number - 1] ??= [];
    return chapters[number - 1];
  };
  let periph = false; // inside a peripheral division, which only a chapter or verse ends

  const found = [...text.matchAll(markers)];
  found.forEach((match, i) => {
    const name = match[1];
    const body = text.slice(match.index + match[0].length, found[i + 1]?.index ?? text.length);
    periph = name === 'periph' || (periph && !chapterOrVerse(name));
    if (periph) return;
    if (name === 'c') {
      // A marker without a number, or with one past any book's chapters (a fault in the file,
      // not a place to fill up to), starts no chapter: its verses go on in the one before.
      const number = Number(/^\s*(\d+)/.exec(body)?.[1] ?? -1);
      if (number < 0 || number > mostChapters) return;
      pending = endChapter();
      // Chapter 0 holds what comes before chapter 1 (a prologue), as do verses before the first
      // chapter marker: both open chapter 1, where a reader looks for a book's beginning.
      chapter = chapterAt(Math.max(number, 1));
      verse = null;
      carried = '';
      inside = 0;
      style = 'p';
      newLine = false;
      title = null;
    } else if (name === 'v') {
      const number = verseNumber.exec(body);
      title = titled && number ? '' : null;
      titled = false;
      // without a number it starts no verse: its words go on in the one before
      if (!number) {
        add(body);
        return;
      }
      chapter ??= chapterAt(1);
      verse = { n: number[1].replace(directionMarks, ''), t: carried + waiting };
      last = verse;
      carried = '';
      waiting = '';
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

// The book of one file, or null when it holds none of the 66; the file's name is asked for its
// book code only when the text has no \id line.
export function parseBook(source, fileName) {
  const { code } = bookCode(source, fileName);
  return code ? convertBook(source, code) : null;
}

function convertBook(source, code) {
  const extras = [];
  const chapters = walk(strip(source, extras));
  const settle = settler(extras);
  for (const chapter of chapters) {
    for (const verse of chapter ?? []) {
      verse.t = finish(verse.t);
      settle(verse);
    }
  }
  return { code, name: bookName(source, code), chapters };
}

// The books of USFM files, each a text or { name, text }, in canonical order (equal codes in
// the order given), and the files left out, each { name, why }.
export function readBooks(sources) {
  const books = [];
  const leftOut = [];
  for (const source of sources) {
    const { name = '', text } = typeof source === 'string' ? { text: source } : source;
    const { code, why } = bookCode(text, name);
    const book = code && convertBook(text, code);
    if (book?.chapters.length) books.push(book);
    else leftOut.push({ name, why: why ?? 'it has no chapters' });
  }
  books.sort((a, b) => BOOK_CODES.indexOf(a.code) - BOOK_CODES.indexOf(b.code));
  return { books, leftOut };
}

export function buildBible(sources, meta) {
  return { format: 1, ...meta, books: readBooks(sources).books };
}

export function countVerses(bible) {
  let count = 0;
  for (const book of bible.books) for (const chapter of book.chapters) count += chapter?.length ?? 0;
  return count;
}
