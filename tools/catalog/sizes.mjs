// Download sizes of the library's USFM zips. The library's list gives none, so a size is
// estimated from the Bible's verse count, unless the real size was fetched from the library.
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { buildBible, countVerses } from '../../src/js/usfm.js';
import { scriptOf } from '../../src/js/library.js';
import { verseCount } from './rows.mjs';

// Zip bytes per verse of the USFM entries, by the alphabet the page finds ('' for Latin and
// other alphabets without a font of their own), and the bytes every library zip adds beside
// its books (notice page, keys, signature, style sheet, settings) with the end record.
// Printed by `node tools/build-catalog.mjs --measure`, which packs each set of
// data/fixtures/ as the library does (one deflated entry per file) and divides the USFM
// entries' bytes, headers included, by the verses the reader's conversion finds.
const PER_VERSE = { '': 58.5, devanagari: 60.58, hebrew: 51.73, arabic: 62.33 };
const BESIDE_BOOKS = 21693;
// Alphabets without a measured set take the mean of those measured.
const OTHER_ALPHABETS = 58.29;

const isUsfm = (name) => /\.(usfm|sfm)$/i.test(name);
const entryBytes = (name, bytes) => 30 + 46 + 2 * Buffer.byteLength(name) + deflateRawSync(bytes).length;

// The alphabet of the row's own words: its title and the language's name for itself.
const alphabetOf = (record) => scriptOf({ books: [{ chapters: [[{ t: `${record.title} ${record.languageName}` }]] }] });

export function estimate(record) {
  return Math.round(BESIDE_BOOKS + verseCount(record) * (PER_VERSE[alphabetOf(record)] ?? OTHER_ALPHABETS));
}

export async function measureFixtures(folder) {
  const figures = [];
  for (const set of (await readdir(folder)).sort()) {
    const names = (await readdir(path.join(folder, set))).sort();
    const files = await Promise.all(names.map((name) => readFile(path.join(folder, set, name))));
    let books = 0;
    let beside = 22;
    names.forEach((name, i) => {
      if (isUsfm(name)) books += entryBytes(name, files[i]);
      else beside += entryBytes(name, files[i]);
    });
    const bible = buildBible(files.filter((_, i) => isUsfm(names[i])).map((bytes) => bytes.toString('utf8')), {});
    const verses = countVerses(bible);
    figures.push({ set, alphabet: scriptOf(bible), verses, perVerse: Number((books / verses).toFixed(2)), beside });
  }
  return figures;
}

// Sizes fetched earlier: lines of id, a tab and the byte count.
export async function readKnownSizes(file) {
  const text = await readFile(file, 'utf8').catch((error) => (error.code === 'ENOENT' ? '' : Promise.reject(error)));
  return new Map(text.split('\n').filter(Boolean).map((line) => {
    const [id, bytes] = line.split('\t');
    return [id, Number(bytes)];
  }));
}

export function writeKnownSizes(file, sizes) {
  const lines = [...sizes].sort(([a], [b]) => (a < b ? -1 : 1)).map(([id, bytes]) => `${id}\t${bytes}\n`);
  return writeFile(file, lines.join(''));
}

// The Content-Length of every row's zip, a few requests at a time; rows whose size the
// library does not give are left out and named in `missing`.
export async function serverSizes(ids, library, atOnce = 8) {
  const sizes = new Map();
  const missing = [];
  const queue = [...ids];
  async function worker() {
    for (let id = queue.shift(); id !== undefined; id = queue.shift()) {
      const address = `${library}/Scriptures/${id}_usfm.zip`;
      try {
        const response = await fetch(address, { method: 'HEAD', redirect: 'follow' });
        const bytes = Number(response.headers.get('content-length'));
        if (response.ok && bytes > 0) sizes.set(id, bytes);
        else missing.push(`${id} (${response.ok ? 'no length' : response.status})`);
      } catch (error) {
        missing.push(`${id} (${error.cause?.message ?? error.message})`);
      }
    }
  }
  await Promise.all(Array.from({ length: atOnce }, worker));
  return { sizes, missing };
}
