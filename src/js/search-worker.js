// The search worker: keeps its copies of the Bibles and runs each search away from the page.
import { search, verses, inArea, comparedForm, asciiOnly, SearchProblem, typedNumber, numberIndex, searchNumber } from './search.js';
import { isNewTestament } from './books.js';

// Per Bible id: its verse items, and per form their compared texts and whether each is
// ASCII only, made when first needed. A built-in Bible is fetched and an added one's file
// read here, so the page never spends its own time copying one over; until it has come, its
// entry is the promise of it.
const copies = new Map();
// Per Bible id: where its Strong's numbers stand (numberIndex), made at its first search by
// number from the added Bible's file or the built-in one's numbers file, which a Bible
// without numbers does not have.
const numbers = new Map();
const files = new Map();

const copyOf = (bible) => ({ items: [...verses([bible], 'all', isNewTestament)], texts: new Map() });

async function load(id, file) {
  if (file) return copyOf(JSON.parse(await file.text()));
  const response = await fetch(new URL(`../bibles/${id}.json`, import.meta.url));
  if (!response.ok) throw new Error(response.statusText);
  return copyOf(await response.json());
}

function textsOf(copy, form) {
  if (!copy.texts.has(form)) {
    const texts = copy.items.map((item) => form(item.text));
    copy.texts.set(form, { texts, plain: texts.map(asciiOnly) });
  }
  return copy.texts.get(form);
}

// The verse's spans for each item of `copy`: the nth verse of an item's chapter in `chapters`
// (book code → chapters of verses' spans).
function spansByItem(copy, chapters) {
  let nth = 0;
  const spans = copy.items.map((item, i) => {
    const before = copy.items[i - 1];
    nth = before && before.book === item.book && before.chapter === item.chapter ? nth + 1 : 0;
    return chapters(item.book)?.[item.chapter - 1]?.[nth] || undefined;
  });
  return (i) => spans[i];
}

async function numbersFrom(id, copy) {
  if (files.has(id)) {
    const bible = JSON.parse(await files.get(id).text());
    const books = new Map();
    for (const book of bible.books) if (!books.has(book.code)) books.set(book.code, book.chapters.map((c) => (c ?? []).map((v) => v.s)));
    return numberIndex(copy.items, spansByItem(copy, (code) => books.get(code)));
  }
  const response = await fetch(new URL(`../bibles/${id}.numbers.json`, import.meta.url)).catch(() => null);
  if (!response?.ok) return new Map();
  const { books } = await response.json();
  return numberIndex(copy.items, spansByItem(copy, (code) => books[code]));
}

async function searchNumbers(number, request, page, ids) {
  const sources = [];
  for (const id of ids) {
    const copy = copies.get(id);
    if (!copy) continue;
    if (!numbers.has(id)) numbers.set(id, numbersFrom(id, copy));
    sources.push({ items: copy.items, index: await numbers.get(id) });
  }
  return searchNumber(sources, number, (item) => inArea(item.book, request.area, isNewTestament), page);
}

function searchBibles(request, page, ids) {
  const form = comparedForm(request);
  const items = [];
  const texts = [];
  const plain = [];
  for (const id of ids) {
    const copy = copies.get(id);
    if (!copy) continue;
    const compared = textsOf(copy, form);
    copy.items.forEach((item, i) => {
      if (!inArea(item.book, request.area, isNewTestament)) return;
      items.push(item);
      texts.push(compared.texts[i]);
      plain.push(compared.plain[i]);
    });
  }
  return search(items, request, page, texts, plain);
}

// Bibles whose file the page is still reading: the copy's promise is settled when it comes.
const promised = new Map();

function take({ load: id, file, later, failed }) {
  let coming;
  if (later) coming = new Promise((resolve, reject) => promised.set(id, { resolve, reject }));
  else coming = failed ? Promise.reject(new Error('not read')) : load(id, file);
  coming.catch(() => {}); // a failure is told to the search that waits for it
  if (!later && promised.has(id)) {
    promised.get(id).resolve(coming);
    promised.delete(id);
    return;
  }
  copies.set(id, coming);
}

self.onmessage = async ({ data }) => {
  if (data.load) {
    if (data.file) files.set(data.load, data.file);
    if (!data.later) numbers.delete(data.load);
    take(data);
    return;
  }
  const { id, request, page, ids = [], items } = data;
  try {
    for (const wanted of ids) if (copies.get(wanted) instanceof Promise) copies.set(wanted, await copies.get(wanted));
    const number = !items && request.match !== 'pattern' && typedNumber(request.text);
    const result = number ? await searchNumbers(number, request, page, ids)
      : items ? search(items, request, page) : searchBibles(request, page, ids);
    postMessage({ id, result });
  } catch (error) {
    const problem = error instanceof SearchProblem ? error.message : 'The search could not finish. Try different words.';
    postMessage({ id, problem });
  }
};
