// The search worker: keeps its copies of the Bibles and runs each search away from the page.
import { search, prepare, inArea, comparedForm, SearchProblem, typedNumber, searchNumber } from './search.js';
import { itemsOf, cutTexts, joinedTexts, searchCopies } from './search-copy.js';
import { isNewTestament } from './books.js';

// Per Bible id: its compact copy (search-copy.js), and per form its compared texts and
// whether each is ASCII only, made when first needed. A built-in Bible is fetched and an added
// one's file read here, so the page never spends its own time copying one over; until it has
// come, its entry is the promise of it.
const copies = new Map();
// Per Bible id: where its Strong's numbers stand (numberIndex), made at its first search by
// number.
const numbers = new Map();
const files = new Map();

// Reading and folding are each done in a worker of their own that is ended after, so the heap
// they leave goes with it; a few at a time, so that the first search waits for the slowest
// Bible rather than for all of them in turn, while only a few files are parsed at once.
// No more than the machine has cores for: a slow laptop parses one or two files at a time.
const READERS = Math.max(1, Math.min(6, navigator.hardwareConcurrency || 2));
const waiting = [];
let reading = 0;
function next() {
  if (reading >= READERS || !waiting.length) return;
  const { message, resolve, reject } = waiting.shift();
  reading += 1;
  const reader = new Worker(new URL('./search-reader-worker.js', import.meta.url), { type: 'module' });
  const end = (settle, value) => {
    reader.terminate();
    reading -= 1;
    next();
    settle(value);
  };
  reader.onmessage = ({ data }) => (data.failed ? end(reject, new Error('not read')) : end(resolve, data));
  reader.onerror = () => end(reject, new Error('not read'));
  reader.postMessage(message);
}
const read = (message) => new Promise((resolve, reject) => {
  waiting.push({ message, resolve, reject });
  next();
});

async function builtIn(id) {
  const response = await fetch(new URL(`../bibles/${id}.json`, import.meta.url));
  if (!response.ok) throw new Error(response.statusText);
  return response.blob();
}

const listed = (folded) => ({ texts: cutTexts(folded), plain: folded.plain });

// The form most searches compare in (words, phrases, any word, whole words), made as each
// Bible is read. A reader makes the copy and two others fold half of the verses each, each
// parsing the file itself, so that the first search waits for the longest of them, not for
// all of the work in turn.
const usual = { match: 'words', capitals: false };
const PARTS = 2;
async function load(id, added) {
  const file = added ?? await builtIn(id); // fetched once, and read faster as a Blob
  const parts = Array.from({ length: PARTS }, (_, k) => read({ id, file, request: usual, part: [k, PARTS] }));
  const [{ copy }, ...folded] = await Promise.all([read({ id, file }), ...parts]);
  return { ...copy, texts: new Map([[comparedForm(usual), listed(joinedTexts(folded.map((part) => part.folded)))]]) };
}

async function textsOf(copy, request) {
  const form = comparedForm(request);
  if (!copy.texts.has(form)) {
    const making = read({ text: copy.text, request }).then(({ folded }) => listed(folded));
    making.catch(() => copy.texts.delete(form)); // tried again by the next search
    copy.texts.set(form, making);
  }
  return copy.texts.get(form);
}

async function searchNumbers(number, request, page, ids) {
  const sources = [];
  for (const id of ids) {
    const copy = copies.get(id);
    if (!copy) continue;
    if (!numbers.has(id)) {
      // a built-in Bible's verses are those of its copy: only its numbers file is fetched
      const { texts, ...verses } = copy;
      const source = files.has(id) ? { file: files.get(id) } : { copy: verses };
      numbers.set(id, read({ id, ...source, numbers: true }).then(({ index }) => index));
    }
    sources.push({ items: itemsOf(copy), index: await numbers.get(id) });
  }
  return searchNumber(sources, number, (item) => inArea(item.book, request.area, isNewTestament), page);
}

async function searchBibles(request, page, ids) {
  const plan = prepare(request); // a mistake is told before any texts are made
  if (plan instanceof SearchProblem) throw plan;
  const held = ids.map((id) => copies.get(id)).filter(Boolean);
  const compared = await Promise.all(held.map((copy) => textsOf(copy, request)));
  return searchCopies(held, compared, request, page, isNewTestament);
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
      : items ? search(items, request, page) : await searchBibles(request, page, ids);
    postMessage({ id, result });
  } catch (error) {
    const problem = error instanceof SearchProblem ? error.message : 'The search could not finish. Try different words.';
    postMessage({ id, problem });
  }
};
