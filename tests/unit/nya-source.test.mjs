import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, writeFile, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { nyaSources } from '../../tools/bibles/nya-source.mjs';
import { parseBook, buildBible } from '../../src/js/usfm.js';
import { checkBible } from '../../src/js/bible-check.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// A folder like data/nya: the book table and one sample chapter (Psalms 1).
async function sampleFolder(t) {
  const folder = await mkdtemp(path.join(tmpdir(), 'nya-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  await writeFile(path.join(folder, 'books_nya_bib.tsv'), [
    'order\tid\tname\tcommonName\ttitle\tnumberOfChapters\ttotalNumberOfVerses',
    '1\tGEN\tGENESIS\tGENESIS\tGenesis\t2\t0',
    '19\tPSA\tMASALIMO\tMASALIMO\tMasalimo\t2\t5',
  ].join('\n'));
  await mkdir(path.join(folder, 'freeuse-sample', 'PSA'), { recursive: true });
  const content = [
    { type: 'heading', content: ['Njira Ziwiri'] },
    { type: 'hebrew_subtitle', content: ['Salimo.'] },
    { type: 'verse', number: 1, content: [{ text: 'Wodala munthu', poem: 1 }, { text: 'amene satsatira', poem: 2 }] },
    { type: 'verse', number: 2, content: [{ text: 'Koma', poem: 2 }, { lineBreak: true }, { text: 'usana', poem: 2 }] },
    { type: 'line_break' },
    { type: 'verse', number: 3, content: ['Yesu anati,', { text: '“Tsatira Ine.”', wordsOfJesus: true }, { noteId: 0 }] },
    { type: 'verse', number: 4, content: ['Choyamba', { lineBreak: true }, 'kenaka', { text: 'ndakatulo', poem: 1 }] },
    { type: 'verse', number: 5, content: ['Pambuyo pa ndakatulo.'] },
  ];
  await writeFile(path.join(folder, 'freeuse-sample', 'PSA', '1.json'),
    JSON.stringify({ chapter: { number: 1, content, footnotes: [{ noteId: 0, text: 'dropped' }] } }));
  return folder;
}

test('without the library USFM, every book and chapter comes from the table and the sample', async (t) => {
  const books = (await nyaSources(await sampleFolder(t))).map(parseBook);
  assert.deepEqual(books.map((book) => [book.code, book.name]), [['GEN', 'Genesis'], ['PSA', 'Masalimo']]);
  assert.deepEqual(books[0].chapters, [[], []]);
  assert.deepEqual(books[1].chapters, [[
    { n: '1', t: 'Wodala munthu\namene satsatira', h: ['Njira Ziwiri', { d: 'Salimo.' }], p: 'q' },
    { n: '2', t: 'Koma\nusana', p: 'q' },
    { n: '3', t: 'Yesu anati, “Tsatira Ine.”', p: 'p' },
    { n: '4', t: 'Choyamba\nkenaka\nndakatulo' },
    { n: '5', t: 'Pambuyo pa ndakatulo.', p: 'p' },
  ], []]);
});

// A zip with hand-made headers; the CRC is left 0 as the reader does not check it.
function zipOf(files) {
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const { name, text, method } of files) {
    const raw = Buffer.from(text);
    const data = method === 8 ? deflateRawSync(raw) : raw;
    const fileName = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(raw.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(method, 10);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(raw.length, 24);
    central.writeUInt16LE(fileName.length, 28);
    central.writeUInt32LE(offset, 42);
    parts.push(local, fileName, data);
    directory.push(central, fileName);
    offset += 30 + fileName.length + data.length;
  }
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(Buffer.concat(directory).length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, ...directory, end]);
}

test('the library zip, when present, is the only source', async (t) => {
  const folder = await sampleFolder(t);
  const genesis = '\\id GEN\n\\toc2 Genesis\n\\c 1\n\\v 1 Pachiyambi Mulungu analenga.\n'.repeat(20);
  const exodus = '\\id EXO\n\\c 1\n\\v 1 Awa ndi mayina.\n';
  await writeFile(path.join(folder, 'nya_usfm.zip'), zipOf([
    { name: '02-GENnya.usfm', text: genesis, method: 8 },
    { name: 'copr.htm', text: '<p>Biblica</p>', method: 8 },
    { name: 'nya/03-EXOnya.SFM', text: exodus, method: 0 },
  ]));
  assert.deepEqual(await nyaSources(folder), [genesis, exodus]);

  await writeFile(path.join(folder, 'nya_usfm.zip'), zipOf([{ name: 'GEN.usfm', text: genesis, method: 12 }]));
  await assert.rejects(nyaSources(folder), /GEN\.usfm uses compression method 12/);
});

test('the built-in data gives all 66 books with the Chichewa verse numbering', async () => {
  const bible = checkBible(buildBible(await nyaSources(path.join(root, 'data', 'nya')), {}));
  const table = (await readFile(path.join(root, 'data', 'nya', 'books_nya_bib.tsv'), 'utf8'))
    .trim().split('\n').slice(1).map((line) => line.split('\t'));
  assert.deepEqual(bible.books.map((book) => [book.code, book.chapters.length]),
    table.map((row) => [row[1], Number(row[5])]));
  // From Matthew on the table's titles are the books' long headings; the short names are used.
  const names = Object.fromEntries(bible.books.map((book) => [book.code, book.name]));
  assert.deepEqual(['DAN', 'SNG', 'JHN', 'ACT', '1CO', 'REV'].map((code) => names[code]),
    ['Danieli', 'Nyimbo ya Solomoni', 'Yohane', 'Machitidwe a Atumwi', '1 Akorinto', 'Chivumbulutso']);
  const chapter = (code, n) => bible.books.find((book) => book.code === code).chapters[n - 1];
  assert.equal(chapter('3JN', 1).length, 15);
  assert.equal(chapter('REV', 12).length, 18);
  assert.match(chapter('DAN', 8)[13].t, /adzabwezeretsedwa/);
});
