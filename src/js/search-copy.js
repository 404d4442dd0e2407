// The search worker's compact copy of a Bible: its verses' texts and numbers as UTF-8 bytes in
// one buffer each, book and chapter in typed lists, so that it holds a few objects, not a few
// per verse; and the compared texts of a form, made from such a copy.
import { verses, comparedForm, asciiOnly, search, inArea } from './search.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Strings as one buffer of UTF-8 and where each ends in it.
export function pack(strings) {
  let room = 0;
  for (const string of strings) room += string.length * 3;
  const bytes = new Uint8Array(room);
  const ends = new Uint32Array(strings.length);
  let at = 0;
  strings.forEach((string, i) => {
    at += encoder.encodeInto(string, bytes.subarray(at)).written;
    ends[i] = at;
  });
  return { bytes: bytes.slice(0, at), ends };
}

export const unpacked = ({ bytes, ends }, i) => decoder.decode(bytes.subarray(i ? ends[i - 1] : 0, ends[i]));

// The copy of `bible`, every verse of it in order; its buffers are listed in `transfer`.
export function compactCopy(bible) {
  const items = [...verses([bible], 'all', () => false)];
  const books = [];
  const bookOf = new Map();
  const book = new Uint16Array(items.length);
  const chapter = new Uint16Array(items.length);
  items.forEach((item, i) => {
    if (!bookOf.has(item.book) || books[bookOf.get(item.book)].name !== item.name) {
      bookOf.set(item.book, books.length);
      books.push({ code: item.book, name: item.name });
    }
    book[i] = bookOf.get(item.book);
    chapter[i] = item.chapter;
  });
  return {
    id: bible.id, length: items.length, books, book, chapter,
    verse: pack(items.map((item) => item.from)), text: pack(items.map((item) => item.text)),
  };
}

export const transfer = (copy) => [copy.book, copy.chapter, copy.verse.bytes, copy.verse.ends, copy.text.bytes, copy.text.ends].map((list) => list.buffer);

// The ith verse item of a copy, as `verses` gives it.
export function itemOf(copy, i) {
  const { code, name } = copy.books[copy.book[i]];
  return { bible: copy.id, book: code, name, chapter: copy.chapter[i], from: unpacked(copy.verse, i), text: unpacked(copy.text, i) };
}

// The copy's verses as `search` takes them.
export const itemsOf = (copy) => ({ length: copy.length, at: (i) => itemOf(copy, i) });

// The compared texts of a copy in the form of `request`, packed, and whether each is ASCII only.
export function foldedTexts(text, request) {
  const form = comparedForm(request);
  const texts = Array.from(text.ends, (_, i) => form(unpacked(text, i)));
  return { texts: pack(texts), plain: Uint8Array.from(texts, (compared) => (asciiOnly(compared) ? 1 : 0)) };
}

// A request over copies, those of its area in turn, with each copy's compared texts in the
// request's form (`compared[k]` for `copies[k]`: the texts, and 1 for each that is ASCII only).
export function searchCopies(copies, compared, request, page, isNew) {
  const whose = [];
  const which = [];
  const texts = [];
  const plain = [];
  copies.forEach((copy, k) => {
    const wanted = copy.books.map(({ code }) => inArea(code, request.area, isNew));
    for (let i = 0; i < copy.length; i += 1) {
      if (!wanted[copy.book[i]]) continue;
      whose.push(k);
      which.push(i);
      texts.push(compared[k].texts[i]);
      plain.push(compared[k].plain[i] === 1);
    }
  });
  const items = { length: texts.length, at: (n) => itemOf(copies[whose[n]], which[n]) };
  return search(items, request, page, texts, plain);
}
