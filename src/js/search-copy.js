// The search worker's compact copy of a Bible: its verses' texts and numbers as UTF-8 bytes in
// one buffer each, book and chapter in typed lists, so that it holds a few objects, not a few
// per verse; and the compared texts of a form, made from such a copy.
import { verses, comparedForm, asciiOnly, search, inArea } from './search.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Strings as one buffer of UTF-8 and where each ends in it; encoded as one, since most verses
// are ASCII only and measured by their length.
export function pack(strings) {
  const ends = new Uint32Array(strings.length);
  let at = 0;
  strings.forEach((string, i) => {
    at += asciiOnly(string) ? string.length : encoder.encode(string).length;
    ends[i] = at;
  });
  return { bytes: encoder.encode(strings.join('')), ends };
}

export const unpacked = ({ bytes, ends }, i) => decoder.decode(bytes.subarray(i ? ends[i - 1] : 0, ends[i]));
export const unpackedAll = (packed) => Array.from(packed.ends, (_, i) => unpacked(packed, i));

// Every verse item of `bible`, in order.
export const versesOf = (bible) => [...verses([bible], 'all', () => false)];

// The copy of `bible`, from its verse items; its buffers are listed in `transfer`.
export function compactCopy(bible, items = versesOf(bible)) {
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

// The compared texts of `texts` in the form of `request`, and 1 for each that is ASCII only
// (`plain`): those as the bytes of their characters in one buffer (`ascii`), the others joined
// in one string (`other`); `ends`: where each ends in its own. The bytes cross to another
// worker without a copy and are made one string there that keeps a byte a character (a
// text read from a file with other letters in it would keep two), and the texts cut from a
// string share its characters.
export function foldedTexts(texts, request) {
  const form = comparedForm(request);
  const folded = texts.map(form);
  const plain = Uint8Array.from(folded, (compared) => (asciiOnly(compared) ? 1 : 0));
  const ends = new Uint32Array(folded.length);
  const at = [0, 0];
  folded.forEach((compared, i) => {
    at[plain[i]] += compared.length;
    ends[i] = at[plain[i]];
  });
  const joined = (kind) => folded.filter((_, i) => plain[i] === kind).join('');
  return { ascii: encoder.encode(joined(1)), other: joined(0), ends, plain };
}

export const foldedBuffers = (folded) => [folded.ascii.buffer, folded.ends.buffer, folded.plain.buffer];

// Compared texts of foldedTexts made in parts, in order, as one.
export function joinedTexts(parts) {
  const ends = new Uint32Array(parts.reduce((sum, part) => sum + part.ends.length, 0));
  const plain = new Uint8Array(ends.length);
  const ascii = new Uint8Array(parts.reduce((sum, part) => sum + part.ascii.length, 0));
  const length = [0, 0];
  let at = 0;
  for (const part of parts) {
    part.ends.forEach((end, i) => {
      ends[at + i] = end + length[part.plain[i]];
    });
    plain.set(part.plain, at);
    ascii.set(part.ascii, length[1]);
    at += part.ends.length;
    length[0] += part.other.length;
    length[1] += part.ascii.length;
  }
  return { ascii, other: parts.map((part) => part.other).join(''), ends, plain };
}

// The compared texts of foldedTexts as a list, one for each verse of the copy.
export function cutTexts({ ascii, other, ends, plain }) {
  const joined = [other, decoder.decode(ascii)];
  const at = [0, 0];
  return Array.from(ends, (end, i) => {
    const text = joined[plain[i]].slice(at[plain[i]], end);
    at[plain[i]] = end;
    return text;
  });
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
