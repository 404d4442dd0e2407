// Builds the built-in Bible packages from the source data in data/ with the reader's own
// USFM conversion, checks them, and prints their figures. The KJV's notes and Strong's
// numbers go to kjv.margin.json and kjv.numbers.json. With --check it writes nothing
// and fails when the packages in src/bibles/ are not what the sources give, when the KJV's
// figures change, or when a study note names a verse the Chichewa Bible does not have, and
// prints nothing when all is well.
//   node tools/build-bibles.mjs [--check]
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildBible } from '../src/js/usfm.js';
import { checkBible } from '../src/js/bible-check.js';
import { figures } from './bibles/figures.mjs';
import { readKjvSources } from './bibles/kjv-source.mjs';
import { nyaSources } from './bibles/nya-source.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const data = path.join(root, 'data');
const out = path.join(root, 'src', 'bibles');

const headers = {
  kjv: {
    id: 'kjv',
    name: 'King James Version',
    short: 'KJV',
    lang: 'en',
    copyright: 'The King James Version (Authorized Version) of 1611, in the text of the public library\'s edition.',
    license: 'Public domain. In the United Kingdom the text is held under letters patent by the Crown.',
  },
  nya: {
    id: 'nya',
    name: 'Tsekulani Mawu a Mulungu mu Chichewa Chalero',
    short: 'Chichewa',
    lang: 'ny',
    copyright: 'Biblica® Open Chichewa Contemporary Bible (Tsekulani Mawu a Mulungu mu Chichewa Chalero™), ' +
      '© 2002, 2016 Biblica, Inc.',
    license: 'Creative Commons Attribution-ShareAlike 4.0 International (CC BY-SA 4.0). ' +
      'Biblica® is a trademark of Biblica, Inc.',
  },
};

const kjvFigures = {
  books: 66, chapters: 1189, verses: 31102, lineBreaks: 0, addedWords: 14224,
  headings: 22, headingsOutsidePsalms: 0, titles: 116, paragraphs: 4635, poetry: 2461, notes: 6959,
  numberedWords: 348884,
};
const checking = process.argv.includes('--check');
const problems = [];

async function output(name, text) {
  const file = path.join(out, name);
  if (!checking) return writeFile(file, text);
  const committed = await readFile(file, 'utf8').catch(() => null);
  if (committed !== text) problems.push(`src/bibles/${name} is not what the sources give; run node tools/build-bibles.mjs`);
}

// The verses' notes (`f`) and Strong's numbers (`s`) apart, each chapter by chapter, 0 for a verse
// without; the package keeps the rest. Start-up reads the package, so it stays as small as it
// was, and the numbers (ten times the notes) come only when the reader asks for them.
function extras(bible) {
  const kept = { f: {}, s: {} };
  const text = structuredClone(bible);
  for (const book of text.books) {
    for (const field of ['f', 's']) {
      kept[field][book.code] = book.chapters.map((chapter) => (chapter ?? []).map((verse) => verse[field] ?? 0));
    }
    for (const verse of book.chapters.flat()) {
      if (!verse) continue;
      delete verse.f;
      delete verse.s;
    }
  }
  return [text, Object.fromEntries(Object.entries(kept).map(([field, books]) => [field, { format: 1, id: bible.id, books }]))];
}

const EXTRA_FILES = { f: 'margin', s: 'numbers' };

async function build(id, sources, apart = false) {
  const bible = checkBible(buildBible(sources, headers[id]));
  const [text, kept] = apart ? extras(bible) : [bible];
  await output(`${id}.json`, JSON.stringify(text));
  for (const [field, name] of Object.entries(kept ? EXTRA_FILES : {})) await output(`${id}.${name}.json`, JSON.stringify(kept[field]));
  await output(`${id}.meta.json`, `${JSON.stringify(headers[id], null, 2)}\n`);
  return bible;
}

const kjv = await build('kjv', await readKjvSources(), true);
const nya = await build('nya', await nyaSources(path.join(data, 'nya')));

if (JSON.stringify(figures(kjv)) !== JSON.stringify(kjvFigures)) problems.push('the KJV figures changed');
const studyNotes = JSON.parse(await readFile(path.join(out, 'notes.json'), 'utf8'));
for (const [key, note] of Object.entries(studyNotes.nya)) {
  const [code, chapter, verse] = key.split('.');
  const verses = nya.books.find((book) => book.code === code)?.chapters[chapter - 1] ?? [];
  if (!verses.some((v) => v.n === verse)) problems.push(`the study note ${key} names a verse nya does not have`);
  if (note.length > 240) problems.push(`the study note ${key} is longer than 240 characters`);
}
// A check that passes says nothing.
if (!checking || problems.length) for (const bible of [kjv, nya]) console.log(bible.id, JSON.stringify(figures(bible)));
for (const problem of problems) console.error(problem);
process.exitCode = problems.length ? 1 : 0;
