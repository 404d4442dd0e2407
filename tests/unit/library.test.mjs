import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { calls, files, outlines, reset, unreadable } from '../support/fake-host.mjs';

// The stand-in host is in place before the page modules load.
const { scriptOf, library } = await import('../../src/js/library.js');
const { buildBible, countVerses } = await import('../../src/js/usfm.js');
const { checkBible } = await import('../../src/js/bible-check.js');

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
// package, so that a change to the conversion cannot alter them unnoticed; `text` pins it
// without its notes and Strong's numbers, and `notes` counts them and their places.
test('real USFM sets convert to usable Bibles with every verse and their alphabet', async () => {
  const expected = {
    // Acts 7:60 ends with the words chapter 8 begins with, before its verse 1
    'aai-miniafia-ebible-layout': { books: 27, verses: 7955, script: '', hash: '36d15c6446b835c8', text: 'acef4ee3c7414c4a', notes: [3116, 4005] },
    'ahr-ahirani-devanagari': { books: 2, verses: 1749, script: 'devanagari', hash: 'd5ce85ebab7b17fe', text: '47291b197abe2330', notes: [268, 0] },
    'heblb-hebrew-nt': { books: 27, verses: 7727, script: 'hebrew', hash: '592a4dbbd5392f20', text: '111b86e36062876a', notes: [207, 0] },
    // 1 Corinthians 12:31 holds the heading of chapter 13's love hymn
    'pesopcb-persian-nt': { books: 27, verses: 7922, script: 'arabic', hash: '442504333c150e00', text: '821f7090ef9a2572', notes: [332, 0] },
  };
  const hashOf = (text) => createHash('sha256').update(text).digest('hex').slice(0, 16);
  for (const [folder, figures] of Object.entries(expected)) {
    const place = path.join('data', 'fixtures', folder);
    const files = (await readdir(place)).filter((name) => /\.(usfm|sfm)$/i.test(name));
    const bible = checkBible(buildBible(await Promise.all(files.map((f) => readFile(path.join(place, f), 'utf8'))), {}));
    const hash = hashOf(JSON.stringify(bible));
    const text = hashOf(JSON.stringify(bible, (key, value) => (key === 'f' || key === 's' ? undefined : value)));
    const notes = bible.books.flatMap((book) => book.chapters.flat()).flatMap((verse) => verse.f ?? []);
    const places = notes.reduce((sum, note) => sum + (note.x?.length ?? 0), 0);
    assert.deepEqual({ books: bible.books.length, verses: countVerses(bible), script: scriptOf(bible), hash, text,
      notes: [notes.length, places] }, figures, folder);
    for (const book of bible.books)
      for (const verse of book.chapters.flat())
        assert.ok(verse.t === verse.t.trim() && !verse.t.includes('\\'), `${folder} ${book.code} ${verse.n}: ${verse.t}`);
  }
});

test('the added Bibles load all together or not at all, and never in place of a built-in one', async () => {
  const builtIn = { nya: { id: 'nya', books: [] }, kjv: { id: 'kjv', books: [] } };
  const stored = (id) => JSON.stringify({ format: 1, id, name: id, short: id, lang: '', copyright: '', license: '',
    books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'In the beginning' }]] }] });
  const warned = [];
  const warn = console.warn;
  console.warn = (...words) => warned.push(words[0]);
  const cases = [
    ['all of them', { 'bibles/added-a.json': stored('added-a'), 'bibles/added-b.json': stored('added-b') },
      ['nya', 'kjv', 'added-a', 'added-b'], 0],
    ['an empty file is passed over', { 'bibles/added-a.json': stored('added-a'), 'bibles/empty.json': '' }, ['nya', 'kjv', 'added-a'], 0],
    ['a file holding null', { 'bibles/added-a.json': stored('added-a'), 'bibles/b.json': 'null' }, ['nya', 'kjv'], 1],
    ['a file holding a number', { 'bibles/added-a.json': stored('added-a'), 'bibles/b.json': '42' }, ['nya', 'kjv'], 1],
    ['a file holding a list', { 'bibles/added-a.json': stored('added-a'), 'bibles/b.json': '[]' }, ['nya', 'kjv'], 1],
    ['a package without books', { 'bibles/added-a.json': stored('added-a'), 'bibles/b.json': '{"id":"added-b","books":[]}' }, ['nya', 'kjv'], 1],
    ['a package under a built-in id', { 'bibles/added-a.json': stored('added-a'), 'bibles/kjv.json': stored('kjv'), 'bibles/x.json': stored('nya') },
      ['nya', 'kjv', 'added-a'], 2],
  ];
  try {
    for (const [what, folder, ids, warnings] of cases) {
      library.bibles = new Map(Object.entries(builtIn));
      library.bibles.set('added-old', { id: 'added-old', books: [], added: true }); // from the folder used before
      reset();
      for (const [name, text] of Object.entries(folder)) files.set(name, text);
      warned.length = 0;
      await library.loadAdded();
      assert.deepEqual([...library.bibles.keys()], ids, what);
      assert.ok(library.get('kjv') === builtIn.kjv && library.get('nya') === builtIn.nya, what);
      assert.deepEqual(warned, Array(warnings).fill('Added Bibles could not be opened'), what);
    }
  } finally {
    console.warn = warn;
  }
});

test('a stored Bible that cannot be read hides only itself; it is listed, and removing it removes its file', async () => {
  const stored = (id) => JSON.stringify({ format: 1, id, name: id, books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'In' }]] }] });
  const warn = console.warn;
  console.warn = () => {};
  try {
    reset();
    library.bibles = new Map();
    for (const id of ['added-a', 'added-big', 'added-c']) files.set(`bibles/${id}.json`, stored(id));
    unreadable.set('bibles/added-big.json', 'bibles/added-big.json is larger than 100 MB and could not be opened.');
    await library.loadAdded();
    assert.deepEqual([...library.bibles.keys()], ['added-a', 'added-c']);
    assert.deepEqual(library.unopened, [{ id: 'added-big', message: 'bibles/added-big.json is larger than 100 MB and could not be opened.', damaged: false }]);
    await library.remove('added-big');
    assert.equal(files.has('bibles/added-big.json'), false);
    assert.deepEqual(library.unopened, []);
    assert.deepEqual([...library.bibles.keys()], ['added-a', 'added-c']);
  } finally {
    console.warn = warn;
  }
});

test('an outlined Bible is listed without being read, and read whole once when first shown; one that is damaged then leaves', async () => {
  const books = [{ code: 'PSA', name: 'Salmo', chapters: [null, [{ n: '1', t: 'שלום עולם' }]] }];
  const header = { format: 1, id: 'added-a', name: 'A', short: 'A', lang: 'he', dir: 'rtl', copyright: '', license: '' };
  const outline = { ...header, books: [{ code: 'PSA', name: 'Salmo', absent: [0], chapters: 2 }], first: ['שלום עולם'] };
  const warn = console.warn;
  console.warn = () => {};
  try {
    for (const [what, text, left] of [['a package', JSON.stringify({ ...header, books }), false], ['damaged', '{"id":', true]]) {
      reset();
      library.bibles = new Map();
      files.set('bibles/added-a.json', text);
      outlines.set('bibles/added-a.json', outline);
      await library.loadAdded();
      const reads = () => calls.filter(([command]) => command === 'read_file').length;
      assert.equal(reads(), 0, what);
      const listed = library.bibles.get('added-a');
      assert.deepEqual([listed.name, listed.added, library.book('added-a', 'PSA').chapters.map((verses) => verses?.length ?? null)],
        ['A', true, [null, 0]], what);
      assert.deepEqual(library.look('added-a'), { lang: 'he', dir: 'rtl', 'data-script': 'hebrew' }, what);
      const changes = [];
      library.addEventListener('change', (event) => changes.push(event.detail.dropped), { once: true });
      assert.equal(library.opening(['nya', 'added-a']), true, what);
      assert.equal(library.opening(['added-a']), true, what);
      await library.open('added-a');
      assert.equal(reads(), 1, what);
      assert.equal(library.opening(['added-a']), false, what);
      assert.deepEqual(changes, [left], what);
      if (left) {
        assert.equal(library.bibles.has('added-a'), false, what);
        assert.deepEqual(library.unopened, [{ id: 'added-a', message: 'bibles/added-a.json is damaged and could not be opened.', damaged: true }], what);
      } else {
        assert.deepEqual(library.chapter('added-a', 'PSA', 2), books[0].chapters[1], what);
        assert.equal(await (await library.file('added-a')).text(), text, what);
      }
    }
  } finally {
    console.warn = warn;
  }
});

test('a chapter\'s notes and numbers: an added Bible\'s from its verses, the KJV\'s fetched once each when first asked', async () => {
  const note = { k: 'f', at: 2, t: ['n'] };
  const kjvFiles = {
    'bibles/kjv.numbers.json': { format: 1, id: 'kjv', books: { GEN: [[[[7, 16, 'H7225']], 0]] } },
    'bibles/kjv.margin.json': { format: 1, id: 'kjv', books: { GEN: [[0, [note]]] } },
  };
  library.bibles = new Map([
    ['nya', { id: 'nya', books: [{ code: 'GEN', name: 'G', chapters: [[{ n: '1', t: 'a' }]] }] }],
    ['kjv', { id: 'kjv', books: [{ code: 'GEN', name: 'G', chapters: [[{ n: '1', t: 'In the beginning' }, { n: '2', t: 'b' }]] }] }],
    ['added-a', { id: 'added-a', added: true, books: [{ code: 'GEN', name: 'G', chapters: [[{ n: '1', t: 'ab', f: [note] },
      { n: '2', t: 'c' }, { n: '3', t: 'de', s: [[0, 2, 'G26']] }]] }] }],
  ]);
  assert.deepEqual(await library.extras('added-a', 'GEN', 1, 'f'), [[note], undefined, undefined]);
  assert.deepEqual(library.extrasNow('added-a', 'GEN', 1, 's'), [undefined, undefined, [[0, 2, 'G26']]]);
  assert.deepEqual(await library.extras('nya', 'GEN', 1, 's'), [undefined]);
  assert.deepEqual(await library.extras('added-a', 'EXO', 1, 'f'), []);

  const fetch = globalThis.fetch;
  const asked = [];
  let failing = true;
  globalThis.fetch = async (url) => {
    const path = String(url).replace(/^.*\/src\//, '');
    asked.push(path);
    if (failing) return new Response('', { status: 500 });
    return new Response(JSON.stringify(kjvFiles[path]));
  };
  try {
    assert.equal(library.extrasNow('kjv', 'GEN', 1, 's'), null);
    await assert.rejects(library.extras('kjv', 'GEN', 1, 's'), { message: 'Could not open bibles/kjv.numbers.json' });
    failing = false;
    const [first, second] = await Promise.all([library.extras('kjv', 'GEN', 1, 's'), library.extras('kjv', 'GEN', 1, 's')]);
    assert.deepEqual(first, [[[7, 16, 'H7225']], undefined]);
    assert.deepEqual(second, first);
    assert.deepEqual(library.extrasNow('kjv', 'GEN', 1, 's'), first);
    assert.equal(library.extrasNow('kjv', 'GEN', 1, 'f'), null, 'the notes are a file of their own');
    assert.deepEqual(await library.extras('kjv', 'GEN', 1, 'f'), [undefined, [note]]);
    assert.deepEqual(await library.extras('kjv', 'EXO', 1, 's'), []);
    assert.deepEqual(asked, ['bibles/kjv.numbers.json', 'bibles/kjv.numbers.json', 'bibles/kjv.margin.json']);
  } finally {
    globalThis.fetch = fetch;
  }
});
