// The Bibles the reader added, one package file each under "bibles/".
// Each is listed by the host's outline of it (its header and books, no verses) and read whole
// when first shown; one the host cannot outline is read whole at once, as it says what is wrong.
import { host } from './host.js';
import { bibleShape, parseStored } from './stored-shapes.js';
import { checkKeepable } from './keepable.js';

const idOf = (name) => name.slice('bibles/'.length, -'.json'.length);

// An outline the library can list a Bible by: text where text belongs, a whole number of chapters.
const words = (value) => typeof value === 'string' && value !== '';
const listable = (outline) => outline && words(outline.id) && words(outline.name) && Array.isArray(outline.books) &&
  outline.books.length > 0 && outline.books.every((book) => words(book.code) && words(book.name) && Number.isInteger(book.chapters));

// The package and its content as a Blob, which the search worker reads for itself; nothing for
// an empty file. A read that fails is `{ error }`, a file that is no package `{ error, damaged }`.
async function readWhole(name) {
  let text;
  try {
    text = await host.read(name);
  } catch (error) {
    return { error, damaged: false };
  }
  if (!text) return {};
  try {
    return { bible: parseStored(name, text, bibleShape), file: new Blob([text]) };
  } catch (error) {
    return { error, damaged: true };
  }
}

export const addedBibles = {
  // The stored packages, each `{ bible, file }` when read whole or `{ outline, name }`, and the
  // files that could not be opened (`damaged` when the file was read but is not a package),
  // each with its message.
  async list() {
    const names = await host.bibles();
    const outlines = await Promise.all(names.map((name) => host.outline(name).catch(() => null)));
    const read = await Promise.all(names.map((name, i) => (listable(outlines[i])
      ? { outline: outlines[i], name }
      : readWhole(name))));
    const bibles = [];
    const unopened = [];
    read.forEach(({ error, damaged, ...stored }, i) => {
      if (error) unopened.push({ id: idOf(names[i]), message: error?.message ?? String(error), damaged });
      else if (stored.bible || stored.outline) bibles.push(stored);
    });
    return { bibles, unopened };
  },
  // A listed Bible's whole package, `{ bible, file }`.
  async open(name) {
    const { error, bible, file } = await readWhole(name);
    if (error || !bible) throw error ?? new Error(`${name} is damaged and could not be opened.`);
    return { bible, file };
  },
  // Its content as a Blob for the search worker, without parsing it on the page's thread.
  async file(name) {
    return new Blob([(await host.read(name)) ?? '']);
  },
  remove: (id) => host.remove(`bibles/${id}.json`),
  // Straight to the host, past the write queue: the caller waits until the file is there.
  // A package larger than the host reads back is refused, as it could never be opened again.
  // `booksText`: its books as JSON already, put last as they stand (not made again).
  async add(bible, booksText) {
    const text = booksText === undefined ? JSON.stringify(bible)
      : `${JSON.stringify({ ...bible, books: undefined }).slice(0, -1)},"books":${booksText}}`;
    checkKeepable(text);
    await host.write(`bibles/${bible.id}.json`, text);
    return new Blob([text]);
  },
};
