import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { scriptOf } from '../../src/js/library.js';
import { buildBible, checkBible, countVerses } from '../../src/js/usfm.js';

const bibleOf = (...chapters) => ({ books: [{ code: 'GEN', name: 'G', chapters }] });
const verses = (...texts) => texts.map((t, i) => ({ n: String(i + 1), t }));

test('the alphabet comes from the first verses of the first chapter with any', () => {
  const cases = [
    ['Latin letters have no font of their own', bibleOf(verses('In the beginning')), ''],
    ['Devanagari is tried before Bengali', bibleOf(verses('বাংলা', 'हिन्दी')), 'devanagari'],
    ['empty chapters are passed over', bibleOf(null, [], verses('שלום')), 'hebrew'],
    ['only the first five verses count', bibleOf(verses('a', 'b', 'c', 'd', 'e', 'ไทย')), ''],
    ['a first book without verses gives nothing', bibleOf(null, []), ''],
    ['Arabic', bibleOf(verses('سلام')), 'arabic'],
    ['Ethiopic', bibleOf(verses('ሰላም')), 'ethiopic'],
  ];
  for (const [what, bible, script] of cases) assert.equal(scriptOf(bible), script, what);
  assert.equal(scriptOf({ books: [] }), '');
});

// Real Bibles from the public library, as their USFM files come. The hash pins the whole
// package, so that a change to the conversion cannot alter them unnoticed.
test('real USFM sets convert to usable Bibles with every verse and their alphabet', async () => {
  const expected = {
    'aai-miniafia-ebible-layout': { books: 27, verses: 7955, script: '', hash: '5af66fb1d4b5c462' },
    'ahr-ahirani-devanagari': { books: 2, verses: 1749, script: 'devanagari', hash: '47291b197abe2330' },
    'heblb-hebrew-nt': { books: 27, verses: 7727, script: 'hebrew', hash: '111b86e36062876a' },
    'pesopcb-persian-nt': { books: 27, verses: 7922, script: 'arabic', hash: '2a10f3b576d30d48' },
  };
  for (const [folder, figures] of Object.entries(expected)) {
    const place = path.join('data', 'fixtures', folder);
    const files = (await readdir(place)).filter((name) => /\.(usfm|sfm)$/i.test(name));
    const bible = checkBible(buildBible(await Promise.all(files.map((f) => readFile(path.join(place, f), 'utf8'))), {}));
    const hash = createHash('sha256').update(JSON.stringify(bible)).digest('hex').slice(0, 16);
    assert.deepEqual({ books: bible.books.length, verses: countVerses(bible), script: scriptOf(bible), hash }, figures, folder);
    for (const book of bible.books)
      for (const verse of book.chapters.flat())
        assert.ok(verse.t === verse.t.trim() && !verse.t.includes('\\'), `${folder} ${book.code} ${verse.n}: ${verse.t}`);
  }
});
