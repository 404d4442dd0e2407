// Typed references, and the matcher behind the search panel. Runs unchanged in the page,
// in the search worker and in Node.

// ——— Folding: the form in which texts are compared ———

const apostropheLike = /[\u02BC\u2019\u2018\u0060\u00B4]/g;
// Marks readers leave out when they type: accents; Hebrew points and cantillation (not the
// maqaf, paseq, sof pasuq or nun hafukha, which stand between words); Arabic harakat, hamza
// and madda marks, tatweel and the Quranic annotation marks (not the end-of-ayah, hizb and
// sajdah signs); Syriac points. Indic vowel signs and viramas are kept: they tell words apart.
const leftOut = [
  '\u0300-\u036F',
  '\u0591-\u05BD\u05BF\u05C1\u05C2\u05C4\u05C5\u05C7',
  '\u0610-\u061A\u0640\u064B-\u065F\u0670\u06D6-\u06DC\u06DF-\u06E8\u06EA-\u06ED\u08D3-\u08E1\u08E3-\u08FF',
  '\u0711\u0730-\u074A',
].join('');
// The apostrophe-like characters become apostrophes and apostrophes go, so all of them go.
const unfolded = new RegExp(`[${leftOut}'\u02BC\u2019\u2018\u0060\u00B4]`, 'g');

export const fold = (text, capitals) => (capitals ? text : text.toLowerCase()).normalize('NFD').replace(unfolded, '');
const straighten = (text) => text.replace(apostropheLike, "'");
const ascii = /^[\x00-\x7F]*$/;

// A verse as the reader sees it: no marks around added words, poetry lines run on.
export const readable = (text) => text.replaceAll('*', '').replaceAll('\n', ' ');

// ——— References ———

const squash = (name) => fold(name.trim(), false).replace(/[\s.]/g, '');
const reference = /^\s*([123]?\s*[^0-9:]+?)\s*([0-9]+)(?:\s*[:.]\s*([0-9]+)(?:\s*[-\u2013\u2014]\s*([0-9]+))?)?\s*$/;

// Book names are few and asked for again with every reference read.
const squashedNames = new Map();
const squashedName = (name) => {
  if (!squashedNames.has(name)) squashedNames.set(name, squash(name));
  return squashedNames.get(name);
};

function findBook(typed, bibles) {
  let prefix = null;
  for (const bible of bibles) {
    for (const book of bible.books) {
      const name = squashedName(book.name);
      if (name === typed || book.code.toLowerCase() === typed) return book;
      if (!prefix && name.startsWith(typed)) prefix = book;
    }
  }
  return prefix;
}

// The place one typed reference points to, or null.
export function findReference(query, bibles) {
  const parts = reference.exec(query);
  if (!parts) return null;
  const [, bookPart, chapterPart, first, last] = parts;
  const typed = squash(bookPart);
  // One Latin letter says too little; one letter of another script can be a whole name.
  if (typed.length < 2 && ascii.test(typed)) return null;
  const book = findBook(typed, bibles);
  const chapter = Number(chapterPart);
  if (book?.chapters[chapter - 1] == null) return null;
  if (first === undefined) return { book: book.code, chapter };
  return { book: book.code, chapter, from: first, to: last !== undefined && Number(last) > Number(first) ? last : first };
}

// References separated by ";" or by lines: the places read, and the parts that are none.
export function findReferences(text, bibles) {
  const places = [];
  const unknown = [];
  for (const part of text.split(/[;\n]/).map((piece) => piece.trim()).filter(Boolean)) {
    const place = findReference(part, bibles);
    if (place) places.push(place);
    else unknown.push(part);
  }
  return { places, unknown };
}

// ——— The matcher ———

export class SearchProblem extends Error {
  name = 'SearchProblem';
}

// Letters, marks and digits of every script, so word edges work in any language.
const WORD = '\\p{L}\\p{M}\\p{N}_';
const wordChar = `[${WORD}]`;
const wordEdge = `(?:(?<=${wordChar})(?!${wordChar})|(?<!${wordChar})(?=${wordChar}))`;
const outsideSets = new Map([['\\w', wordChar], ['\\W', `[^${WORD}]`], ['\\b', wordEdge]]);

// The text an item is compared in: folded, or in pattern mode only with straight apostrophes.
// Each form is one lasting function, so the worker can keep the texts made with it.
const foldedLower = (text) => fold(readable(text), false);
const foldedCapitals = (text) => fold(readable(text), true);
const straightened = (text) => straighten(readable(text));
export const comparedForm = ({ match, capitals }) => {
  if (match === 'pattern') return straightened;
  return capitals ? foldedCapitals : foldedLower;
};

// Each kind of mistake in the words of V8 (Chromium, Node) and of WebKit, tried in order.
const patternMistakes = [
  [/unterminated group|missing \)/i, 'A “(” is missing its “)”.'],
  [/unmatched.*'\)'|unmatched parentheses/i, 'A “)” is missing its “(”.'],
  // Before the next row, since both engines end this one with "in character class".
  [/range out of order/i, 'A range such as “a-z” is the wrong way round.'],
  [/character class|lone quantifier|unterminated|incomplete|unmatched/i, 'A “[” or “{” is not closed.'],
  [/nothing to repeat/i, '“*”, “+” and “?” need a letter or word before them.'],
];

// \w, \W and \b for every alphabet; other escapes keep their meaning.
function everyAlphabet(pattern) {
  let out = '';
  let inSet = false;
  for (let i = 0; i < pattern.length; i += 1) {
    const char = pattern[i];
    if (char === '\\' && i + 1 < pattern.length) {
      const pair = pattern.slice(i, i + 2);
      i += 1;
      if (inSet) out += pair === '\\w' ? WORD : pair;
      else out += outsideSets.get(pair) ?? pair;
      continue;
    }
    if (char === '[') inSet = true;
    else if (char === ']') inSet = false;
    out += char;
  }
  return out;
}

// On a text of ASCII characters only, the engine's own \w, \W and \b take exactly what the
// every-alphabet forms take, and run many times faster; null when the pattern has none of them
// or only the every-alphabet form is a valid pattern (such as [\w-a]).
function plainTwin(source, widened, flags) {
  if (widened === source) return null;
  try {
    return new RegExp(source, flags);
  } catch {
    return null;
  }
}

function preparePattern(text, capitals) {
  const source = straighten(text.trim());
  const flags = capitals ? 'gu' : 'giu';
  const widened = everyAlphabet(source);
  let pattern;
  try {
    pattern = new RegExp(widened, flags);
  } catch (error) {
    // The reason follows the engine's last ": " (V8 puts the pattern itself before it).
    const reason = String(error.message).split(': ').pop();
    const known = patternMistakes.find(([words]) => words.test(reason));
    return new SearchProblem(known?.[1] ?? 'That pattern has a mistake in it. Try one of the examples below.');
  }
  if (!source || pattern.test('')) return new SearchProblem('That pattern would match everything. Add a letter or word to it.');
  pattern.lastIndex = 0;
  const twin = plainTwin(source, widened, flags);
  return { raw: true, all: [pattern], none: [], ascii: twin && { all: [twin], none: [] } };
}

// A term: an optional "-", then a group in straight or curly double quotes, or a run of non-spaces.
const termPattern = /(-?)(?:["\u201C\u201D]([^"\u201C\u201D]+)["\u201C\u201D]|(\S+))/g;
const openingQuote = /^["\u201C\u201D]/;
const closingQuote = /["\u201C\u201D]$/;
const syntax = /[\\^$.*+?()[\]{}|/]/g;

function termsOf(text, match) {
  if (match === 'phrase') return [text.replace(openingQuote, '').replace(closingQuote, '')];
  return [...text.matchAll(termPattern)].map(([, minus, quoted, run]) => minus + (quoted ?? run));
}

// "*" is any run of word characters; everything else, pattern syntax included, is itself.
// `word` is the class of one word character: every alphabet's, or \w for ASCII texts.
const literal = (alternative, word) => alternative.split('*').map((piece) => piece.replace(syntax, '\\$&')).join(`${word}*`);

// When every alternative begins and ends with an ASCII word character, "no word character
// before or after" is the engine's own \b, which it runs much faster than a look-behind.
const asciiWordAtEdges = (alternatives) => alternatives.every((alternative) => /^\w(?:.*\w)?$/su.test(alternative.replaceAll('*', '')));

function termRegExp(term, whole, capitals, word = wordChar) {
  const folded = term.split('|').filter(Boolean).map((alternative) => fold(alternative, capitals));
  const body = `(?:${folded.map((alternative) => literal(alternative, word)).join('|')})`;
  if (!whole && !term.includes('*')) return new RegExp(body, 'gu');
  if (word === '\\w' && asciiWordAtEdges(folded)) return new RegExp(`\\b${body}\\b`, 'gu');
  return new RegExp(`(?<!${word})${body}(?!${word})`, 'gu');
}

// The search plan for a request, or the SearchProblem that stops it.
export function prepare({ text, match = 'words', whole = false, capitals = false }) {
  if (match === 'pattern') return preparePattern(text, capitals);
  const terms = termsOf(text.trim(), match);
  const lettersOf = (term) => fold(term, capitals).replace(/[*|\-\s]/g, '');
  const letters = terms.map(lettersOf).join('');
  if (letters.length < 2 && ascii.test(letters)) return new SearchProblem('Type at least two letters.');
  const leaveOut = (term) => match !== 'phrase' && term.length > 1 && term.startsWith('-');
  const wanted = terms.filter((term) => lettersOf(term) && !leaveOut(term));
  const unwanted = terms.filter((term) => lettersOf(term) && leaveOut(term));
  if (!wanted.length) return new SearchProblem('Add a word to look for, as well as the words to leave out.');
  const all = match === 'any' ? [wanted.join('|')] : wanted;
  const patterns = (word) => ({
    all: all.map((term) => termRegExp(term, whole, capitals, word)),
    none: unwanted.map((term) => termRegExp(term.slice(1), whole, capitals, word)),
  });
  const bounded = whole || terms.some((term) => term.includes('*'));
  return { raw: false, ...patterns(wordChar), ascii: bounded ? patterns('\\w') : null };
}

function found(pattern, text) {
  pattern.lastIndex = 0;
  return pattern.test(text);
}

// The patterns to test a compared text with: the plan's ASCII twins when it has them and the
// text is ASCII only, which `plain` may tell when the caller worked it out before.
const patternsFor = (plan, text, plain) => (plan.ascii && (plain ?? ascii.test(text)) ? plan.ascii : plan);

function matches({ all, none }, text) {
  for (let i = 0; i < all.length; i += 1) if (!found(all[i], text)) return false;
  for (let i = 0; i < none.length; i += 1) if (found(none[i], text)) return false;
  return true;
}

// The readable text in pieces, each marked where one of `patterns` (those the item matched
// with) covers it. Characters are folded one by one so that every folded character knows the
// readable character it came from; folded so, a text is ASCII only when its compared form is.
function partsOf(text, patterns, raw, capitals) {
  const shown = readable(text);
  const convert = raw ? straighten : (char) => fold(char, capitals);
  let folded = '';
  const starts = [];
  const ends = [];
  let at = 0;
  for (const char of shown) {
    const piece = convert(char);
    // A mark folded away goes with the character before it, so a hit keeps its last points.
    if (!piece && ends.length) ends[ends.length - 1] = at + char.length;
    for (let k = 0; k < piece.length; k += 1) {
      starts.push(at);
      ends.push(at + char.length);
    }
    folded += piece;
    at += char.length;
  }
  const marked = new Uint8Array(shown.length);
  for (const pattern of patterns) {
    pattern.lastIndex = 0; // matchAll starts where the last test left off
    for (const hit of folded.matchAll(pattern)) {
      if (hit[0].length) marked.fill(1, starts[hit.index], ends[hit.index + hit[0].length - 1]);
    }
  }
  return partsMarked(shown, marked);
}

// `shown` in pieces, [text, whether `marked` (one flag a character) marks it].
function partsMarked(shown, marked) {
  const parts = [];
  let start = 0;
  for (let i = 1; i <= shown.length; i += 1) {
    if (i < shown.length && marked[i] === marked[start]) continue;
    parts.push([shown.slice(start, i), marked[start] === 1]);
    start = i;
  }
  return parts;
}

// Whether a compared text is ASCII only, worked out once by callers that keep their texts.
export const asciiOnly = (text) => ascii.test(text);

// Runs a request over the items, in order: an array, or anything with a `length` and an
// `at(i)` that makes the ith item, which is asked for only for those matched when `texts` are
// given. `texts`, when given, holds the items' compared texts (`comparedForm` of the request)
// made earlier by the caller, and `plain` whether each of them is ASCII only (false keeps
// that item on the every-alphabet patterns).
export function search(items, request, { from = 0, size = 100 } = {}, texts, plain) {
  const plan = prepare(request);
  if (plan instanceof SearchProblem) throw plan;
  const form = comparedForm(request);
  const books = new Set();
  const hits = [];
  let total = 0;
  for (let index = 0; index < items.length; index += 1) {
    const compared = texts ? texts[index] : form(items.at(index).text);
    const patterns = patternsFor(plan, compared, plain?.[index]);
    if (!matches(patterns, compared)) continue;
    const item = items.at(index);
    if (total >= from && total < from + size) {
      const { text, ...fields } = item;
      hits.push({ ...fields, parts: partsOf(text, patterns.all, plan.raw, request.capitals) });
    }
    total += 1;
    if (item.book) books.add(item.book);
  }
  return { total, books: books.size, hits };
}

// Whether a book lies in a search area.
export function inArea(code, area, isNew) {
  if (area === 'all') return true;
  if (area === 'old') return !isNew(code);
  if (area === 'new') return isNew(code);
  return code === area;
}

// The verse items of the Bibles, in order, whose books lie in the area.
export function* verses(bibles, area, isNew) {
  for (const bible of bibles) {
    for (const book of bible.books) {
      if (!inArea(book.code, area, isNew)) continue;
      for (let c = 0; c < book.chapters.length; c += 1) {
        for (const verse of book.chapters[c] ?? []) {
          yield { bible: bible.id, book: book.code, name: book.name, chapter: c + 1, from: verse.n, text: verse.t };
        }
      }
    }
  }
}

// ——— Strong's numbers ———

const strongNumber = /^\s*([HG])0*([1-9]\d*)\s*$/i;

// The Strong's number typed ("h7225", "G0026") as packages write it ("H7225", "G26"), or null.
export function typedNumber(text) {
  const typed = strongNumber.exec(text);
  return typed ? `${typed[1].toUpperCase()}${typed[2]}` : null;
}

// Where each number stands in a Bible's verse items, made from each item's spans
// ([start, end, "H1 H2"] in its text `t`): number → [item, start, end, …] with the offsets in
// the readable text, items in order. Flat integer lists, since a numbered Bible holds
// hundreds of thousands of them.
export function numberIndex(items, spansOf) {
  const lists = new Map();
  items.forEach((item, i) => {
    const spans = spansOf(i);
    if (!spans?.length) return;
    const { text } = item;
    // `readable` only drops the `*` around added words: an offset moves back by those before it.
    const stars = [];
    for (let at = text.indexOf('*'); at >= 0; at = text.indexOf('*', at + 1)) stars.push(at);
    const shown = (at) => {
      let before = 0;
      while (before < stars.length && stars[before] < at) before += 1;
      return at - before;
    };
    for (const [start, end, numbers] of spans) {
      for (const number of numbers.split(' ')) {
        if (!lists.has(number)) lists.set(number, []);
        lists.get(number).push(i, shown(start), shown(end));
      }
    }
  });
  return new Map([...lists].map(([number, list]) => [number, Int32Array.from(list)]));
}

// The verses whose words carry `number`, from each source ({ items, index }, `index` from
// numberIndex, `items` as `search` takes them) in turn, where `wanted(item)` (in the search's area); counted and paged as
// words are, with the numbered words marked.
export function searchNumber(sources, number, wanted, { from = 0, size = 100 } = {}) {
  const books = new Set();
  const hits = [];
  let total = 0;
  for (const { items, index } of sources) {
    const list = index.get(number) ?? [];
    for (let k = 0; k < list.length;) {
      const at = list[k];
      const item = items.at(at);
      const take = wanted(item) && total >= from && total < from + size;
      const shown = take ? readable(item.text) : '';
      const marked = new Uint8Array(shown.length);
      for (; k < list.length && list[k] === at; k += 3) marked.fill(1, list[k + 1], list[k + 2]);
      if (!wanted(item)) continue;
      if (take) {
        const { text, ...fields } = item;
        hits.push({ ...fields, parts: partsMarked(shown, marked) });
      }
      total += 1;
      books.add(item.book);
    }
  }
  return { total, books: books.size, hits };
}
