// Library zips of real USFM folders, deflated as the Scripture library packs them.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { makeZip } from './zip.mjs';
import { BOOK_CODES } from '../../src/js/books.js';

// The files of `folder` (those `keep` accepts), by name, as one zip.
export async function zipFolder(folder, keep = () => true) {
  const names = (await readdir(folder)).filter(keep).sort();
  return makeZip(await Promise.all(names.map(async (name) => ({ name, data: (await readFile(path.join(folder, name), 'utf8')) }))));
}

// The KJV's books (as readKjvSources gives them) as the library packs them: engkjv_usfm.zip.
export const kjvZip = (books) => makeZip([
  { name: 'copr.htm', data: '<title>King James Version</title><body><p>Public domain.</p></body>' },
  ...books.map((data, i) => ({ name: `${String(i + 1).padStart(2, '0')}-${BOOK_CODES[i]}engkjv.usfm`, data })),
]);

// A stand-in for the library's whole Chichewa Bible (nya_usfm.zip): Genesis 4 only, a chapter
// the built-in sample lacks, carrying the words of the built-in Genesis 3 (the whole text is
// not at hand). Gives the zip and its USFM.
export async function chichewaZip() {
  const genesis = JSON.parse(await readFile('src/bibles/nya.json', 'utf8')).books[0];
  const verses = genesis.chapters[2].map((verse) => `\\v ${verse.n} ${verse.t.replaceAll('\n', ' ')}`);
  const usfm = `\\id GEN\n\\toc2 ${genesis.name}\n\\c 4\n\\p\n${verses.join('\n')}\n`;
  return { zip: makeZip([{ name: '01-GENnya.usfm', data: usfm }]), usfm };
}
