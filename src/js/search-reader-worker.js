// Reads one Bible for the search worker, or makes one form's compared texts of its copy, and
// is then ended: what reading leaves (the file's whole text, its parse, the folding's passing
// strings) goes with this worker's heap, which the search worker's would keep.
import { numberIndex } from './search.js';
import { versesOf, compactCopy, itemOf, transfer, foldedTexts, foldedBuffers, unpackedAll } from './search-copy.js';

async function fetched(name) {
  const response = await fetch(new URL(`../bibles/${name}.json`, import.meta.url));
  if (!response.ok) throw new Error(response.statusText);
  return response.json();
}

const bibleOf = async (id, file) => (file ? JSON.parse(await file.text()) : fetched(id));

// The verse's spans for each verse of `bible`: the nth verse of its chapter in `chapters`
// (book code → chapters of verses' spans).
function spansByItem(items, chapters) {
  let nth = 0;
  const spans = items.map((item, i) => {
    const before = items[i - 1];
    nth = before && before.book === item.book && before.chapter === item.chapter ? nth + 1 : 0;
    return chapters(item.book)?.[item.chapter - 1]?.[nth] || undefined;
  });
  return (i) => spans[i];
}

// Where the Bible's Strong's numbers stand (numberIndex), from the added Bible's file, or from
// the built-in one's numbers file over the verses of its `copy` (which a Bible without numbers
// does not have).
async function numbersOf(id, file, copy) {
  if (file) {
    const bible = await bibleOf(id, file);
    const items = versesOf(bible);
    const books = new Map();
    for (const book of bible.books) if (!books.has(book.code)) books.set(book.code, book.chapters.map((c) => (c ?? []).map((v) => v.s)));
    return numberIndex(items, spansByItem(items, (code) => books.get(code)));
  }
  const numbers = await fetched(`${id}.numbers`).catch(() => null);
  if (!numbers) return new Map();
  const items = Array.from({ length: copy.length }, (_, i) => itemOf(copy, i));
  return numberIndex(items, spansByItem(items, (code) => numbers.books[code]));
}

// `numbers`: where the Bible's Strong's numbers stand (a built-in one's over its `copy`);
// `request`: the compared texts in the form of that request of a copy's packed texts (`text`)
// or of the Bible, of the kth of n equal parts of its verses when `part` is [k, n]; otherwise
// the Bible's copy.
self.onmessage = async ({ data: { id, file, copy, numbers, text, request, part = [0, 1] } }) => {
  try {
    if (numbers) {
      const index = await numbersOf(id, file, copy);
      postMessage({ index }, [...index.values()].map((list) => list.buffer));
      return;
    }
    if (request) {
      const texts = text ? unpackedAll(text) : versesOf(await bibleOf(id, file)).map((item) => item.text);
      const [k, n] = part;
      const folded = foldedTexts(texts.slice(Math.floor((texts.length * k) / n), Math.floor((texts.length * (k + 1)) / n)), request);
      postMessage({ folded }, foldedBuffers(folded));
      return;
    }
    const made = compactCopy(await bibleOf(id, file));
    postMessage({ copy: made }, transfer(made));
  } catch {
    postMessage({ failed: true });
  }
};
