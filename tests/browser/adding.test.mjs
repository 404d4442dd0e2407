// Adding Bibles from chosen files and from a download, in the browser preview.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { buildBible } from '../../src/js/usfm.js';
import { startPreview, inPage } from '../support/reader-page.mjs';
import { makeZip } from '../support/zip.mjs';
import { zipFolder } from '../support/zip-file.mjs';
import { fixtureSets } from '../support/fixtures.mjs';

const miniafia = 'data/fixtures/aai-miniafia-ebible-layout';
const mark = await readFile(`${miniafia}/47-MRKaai.usfm`, 'utf8');
const libraryZip = (await zipFolder(miniafia)).toString('base64');
const bareZip = makeZip([{ name: '47-MRKaai.usfm', data: mark }, { name: 'Settings.xml', data: '<x/>' }]).toString('base64');

const junkZip = makeZip([{ name: 'a.usfm', data: Buffer.from([0xff, 0xff]), size: 4 }]).toString('base64');
const lockedZip = makeZip([{ name: 'a.usfm', data: mark, flags: 1 }]).toString('base64');

const john = [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'In the beginning' }]] }];
const pack = (fields) => JSON.stringify({ format: 1, ...fields, books: john });

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

// Runs each list of files through addFrom in turn on a fresh page; reports the last result
// (its header, or its error) with the added Bibles in the library and in the folder.
function adding(page, additions, known) {
  return page.evaluate(async ([list, details]) => {
    const { library } = await import('/js/library.js');
    const { host } = await import('/js/host.js');
    const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    let outcome;
    for (const files of list) {
      try {
        const bible = await library.addFrom(files.map((f) => new File([f.zip ? bytes(f.zip) : f.text], f.name)), details);
        const { books, ...header } = bible;
        const stored = await host.read(`bibles/${bible.id}.json`);
        outcome = { keys: Object.keys(bible), header, books: books.map((b) => b.code), same: stored === JSON.stringify(bible) };
      } catch (error) {
        outcome = { error: error.message };
      }
    }
    const added = [...library.bibles.values()].filter((b) => b.added).map((b) => `${b.id} ${b.name}`);
    return { ...outcome, added, files: await host.bibles() };
  }, [additions, known]);
}

const keys = ['format', 'id', 'name', 'short', 'lang', 'copyright', 'license', 'books'];
const header = (fields) => ({ format: 1, lang: '', copyright: '', license: '', ...fields });

test('chosen files become stored Bibles named and kept as the reader expects', async () => {
  const usfm = (name) => ({ name, text: mark });
  const cases = [
    ['USFM first: b.json is read but not used', [[usfm('a.usfm'), { name: 'b.json', text: 'not json' }]],
      { header: header({ id: 'added-a', name: 'a', short: 'a', lang: 'und-Latn' }), books: ['MRK'] }],
    ['a package first: only it is read', [[{ name: 'b.JSON', text: pack({ id: 'web', name: 'World' }) }, usfm('a.usfm')]],
      { header: header({ id: 'added-web', name: 'World', short: 'World' }), books: ['JHN'] }],
    ['a zip without a notice page is named after the download', [[{ name: 'xyz_usfm.zip', zip: bareZip }]],
      { header: header({ id: 'added-xyz', name: 'xyz', short: 'xyz', lang: 'und-Latn' }), books: ['MRK'] }],
    ['a notice page titled only with spaces falls back to the file name',
      [[usfm('47-MRKaai.SFM'), { name: 'copr.htm', text: '<title>   </title><body><p>© 2009,\n\n  Wycliffe</p></body>' }]],
      { header: header({ id: 'added-47-mrkaai', name: '47-MRKaai', short: '47-MRKaai', lang: 'und-Latn', copyright: '© 2009, Wycliffe' }),
        books: ['MRK'] }],
    ['the same package again replaces itself', [[{ name: 'f.json', text: pack({ id: 'added-foo', name: 'One' }) }],
      [{ name: 'f.json', text: pack({ id: 'added-foo', name: 'Two' }) }]],
    { header: header({ id: 'added-foo', name: 'Two', short: 'Two' }), added: ['added-foo Two'], files: ['bibles/added-foo.json'] }],
    ['"ltr" is not kept, nor keys of its own', [[{ name: 'p.json', text: pack({ id: 'p', name: 'P', dir: 'ltr', notes: 'x' }) }]],
      { keys, header: header({ id: 'added-p', name: 'P', short: 'P' }) }],
    ['"rtl" is kept after the language', [[{ name: 'p.json', text: pack({ id: 'p', name: 'P', lang: 'he', dir: 'rtl' }) }]],
      { keys: [...keys.slice(0, 5), 'dir', ...keys.slice(5)], header: header({ id: 'added-p', name: 'P', short: 'P', lang: 'he', dir: 'rtl' }) }],
    ['a long short name is cut to 60', [[{ name: 'p.json', text: pack({ id: 'p', name: 'P', short: 'ש'.repeat(100) }) }]],
      { header: header({ id: 'added-p', name: 'P', short: 'ש'.repeat(60) }) }],
    ['an id with a space', [[{ name: 'p.json', text: pack({ id: 'KJV 1611', name: 'K' }) }]],
      { header: header({ id: 'added-kjv-1611', name: 'K', short: 'K' }) }],
    ['a name in another alphabet and no id', [[{ name: 'p.json', text: pack({ name: 'Βίβλος', license: 'PD' }) }]],
      { header: header({ id: 'added-bible', name: 'Βίβλος', short: 'Βίβλος', license: 'PD' }) }],
    ['no name at all', [[{ name: 'p.json', text: pack({ name: '' }) }]],
      { header: header({ id: 'added-bible', name: 'Added Bible', short: 'Added Bible' }) }],
    ['not JSON', [[{ name: 'p.json', text: '{"format":' }]], { error: 'That file could not be read as a Bible package.', files: [] }],
    ['a package of another format', [[{ name: 'p.json', text: JSON.stringify({ format: 2, books: john }) }]],
      { error: 'No Bible books were found in that file.', files: [] }],
    ['USFM of no Bible book', [[{ name: 'front.usfm', text: '\\id FRT\n\\c 1\n\\v 1 x' }]], { error: 'No Bible books were found in that file.' }],
    ['a damaged zip', [[{ name: 'x.zip', text: '0123456789' }]], { error: 'That zip file is damaged or incomplete. Download it again.' }],
    ['a zip whose data does not inflate', [[{ name: 'x.zip', zip: junkZip }]],
      { error: 'That zip file is damaged or incomplete. Download it again.' }],
    ['a locked zip', [[{ name: 'x.zip', zip: lockedZip }]], { error: 'That zip file is locked with a password.' }],
  ];
  for (const [what, additions, expected] of cases) {
    const page = await preview.open();
    const seen = await adding(page, additions);
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(seen[key], value, `${what}: ${key}`);
    if (!expected.error) assert.equal(seen.same, true, `${what}: stored as returned`);
    await page.close();
  }
});

test('a Bible from a zip takes the language the zip gives of itself, else none but its script', async () => {
  const page = await preview.open();
  const hebrew = 'data/fixtures/heblb-hebrew-nt';
  const cases = [
    ['a Hebrew zip with its Paratext settings', await zipFolder(hebrew, (name) => /^(?:JHN\.usfm|Settings\.xml)$/.test(name)), 'heb', 'he'],
    ['a Hebrew zip saying nothing of itself', makeZip([{ name: 'JHN.usfm', data: await readFile(`${hebrew}/JHN.usfm`, 'utf8') }]),
      'und-Hebr', 'und-Hebr'],
    ['a Persian one', makeZip([{ name: 'GEN.usfm', data: '\\id GEN\n\\c 1\n\\v 1 در ابتدا خدا آسمانها و زمین را آفرید' }]), 'und-Arab', 'und-Arab'],
    ['a notice page with its language', makeZip([{ name: 'copr.htm', data: '<html lang="aai"><title>T</title></html>' },
      { name: 'MRK.usfm', data: mark }]), 'aai', 'aai'],
  ];
  for (const [what, zip, lang, drawn] of cases) {
    const seen = await adding(page, [[{ name: 'x_usfm.zip', zip: zip.toString('base64') }]]);
    assert.equal(seen.header.lang, lang, what);
    const attribute = await inPage(page, (m, id) => {
      m.store.settings.save({ main: id, compare: false, at: { book: m.library.get(id).books[0].code, chapter: 1 } });
      m.app.refresh();
      return document.querySelector('#page .scripture').lang;
    }, seen.header.id);
    assert.equal(attribute, drawn, what);
  }
  await page.close();
});

test('a Bible from a file whose first verses are mostly right-to-left letters reads right to left', async () => {
  const page = await preview.open();
  const usfm = (text) => `\\id GEN\n\\c 1\n\\p\n\\v 1 ${text}\n\\q1\n\\v 2 ${text}\n`;
  const cases = [
    ['hebrew', 'בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם', 'rtl'],
    ['persian', 'در ابتدا خدا آسمانها و زمین را آفرید', 'rtl'],
    ['syriac', 'ܒܪܫܝܬ ܐܝܬܘܗܝ ܗܘܐ ܡܠܬܐ', 'rtl'],
    ['thaana', 'ފުރަތަމަ ކަލާނގެ', 'rtl'],
    ['nko', 'ߓߊ߬ߙߌ ߞߊ߬ ߘߌ߫', 'rtl'],
    ['latin', 'In the beginning was the Word, דבר', undefined],
  ];
  for (const [name, text, dir] of cases) {
    const seen = await adding(page, [[{ name: `${name}.usfm`, text: usfm(text) }]]);
    assert.equal(seen.header.dir, dir, name);
  }
  // Drawn right to left: the number's gap and the poetry's indent are on the right.
  const drawn = await inPage(page, (m) => {
    m.store.settings.save({ main: 'added-hebrew', compare: false, at: { book: 'GEN', chapter: 1 } });
    m.app.refresh();
    const num = getComputedStyle(document.querySelector('#page .num'));
    const poem = getComputedStyle(document.querySelector('#page p.poem'));
    return { dir: document.querySelector('#page .scripture').dir, gap: [num.marginLeft === '0px', num.marginRight === '0px'],
      indent: [poem.paddingLeft === '0px', poem.paddingRight === '0px'] };
  });
  assert.deepEqual(drawn, { dir: 'rtl', gap: [false, true], indent: [true, false] });
  await page.close();
});

test('a package with a verse field of the wrong shape is refused, and nothing is stored', async () => {
  const page = await preview.open();
  const verses = [{ h: 'A heading' }, { h: [null] }, { h: [{ d: 5 }] }, { h: [{}] }, { h: {} }, { n: 1 }, { p: 'x' }, { p: null }];
  for (const fields of verses) {
    const books = [{ code: 'GEN', name: 'Genesis', chapters: [[{ n: '1', t: 'a', ...fields }]] }];
    const seen = await adding(page, [[{ name: 'h.json', text: JSON.stringify({ format: 1, id: 'h', name: 'H', books }) }]]);
    assert.deepEqual(seen, { error: 'No Bible books were found in that file.', added: [], files: [] }, JSON.stringify(fields));
  }
  await page.close();
});

test('a library zip takes its name and copyright from its notice page', async () => {
  const page = await preview.open();
  const seen = await adding(page, [[{ name: 'aai_usfm.zip', zip: libraryZip }]]);
  assert.equal(seen.header.name, 'TUR GEWASIN O BAIBASIT BOUBUN');
  assert.equal(seen.header.id, 'added-tur-gewasin-o-baibasit-boubun');
  assert.equal(seen.books.length, 27); // the glossary is no book
  assert.match(seen.header.copyright, /^\^ < > TUR GEWASIN .* © 2009\. Language: Miniafia This translation is made available/);
  assert.ok(seen.header.copyright.length <= 4000 && !/\s{2}/.test(seen.header.copyright));
  await page.close();
});

test('the books made in the page\'s converting worker are those the converter makes directly', async () => {
  const page = await preview.open();
  for (const { name, place, texts } of await fixtureSets()) {
    const direct = buildBible(texts, {}).books;
    const zip = (await zipFolder(place)).toString('base64');
    const made = await page.evaluate(async (base64) => {
      const { library } = await import('/js/library.js');
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      return (await library.addFrom([new File([bytes], 'set_usfm.zip')])).books;
    }, zip);
    assert.deepEqual(made, direct, name);
  }
  await page.close();
});

test('a download is added under the catalogue id with the catalogue details', async () => {
  const page = await preview.open();
  const row = { id: 'spaRV1909', lang: 'spa', language: 'Spanish', native: 'Español', name: 'Reina Valera 1909',
    title: 'Santa Biblia', holds: 'all', size: 5, copyright: 'Public domain', license: 'Public Domain' };
  const seen = await page.evaluate(async ([item, zip]) => {
    const { library } = await import('/js/library.js');
    const { host } = await import('/js/host.js');
    const progress = [];
    const asked = [];
    host.downloadBible = async (id, onProgress) => {
      asked.push(id);
      onProgress(3, 0);
      return Uint8Array.from(atob(zip), (c) => c.charCodeAt(0)).buffer;
    };
    const { books, copyright, ...bible } = await library.download(item, (...report) => progress.push(report));
    host.downloadBible = async () => { throw 'eBible.org does not have this Bible right now. Try again later.'; };
    const failure = await library.download(item, () => {}).catch((error) => [error instanceof Error, error.message]);
    return { bible, copyright: copyright.slice(0, 30), books: books.length, progress, asked, failure };
  }, [row, libraryZip]);
  assert.deepEqual(seen, {
    bible: { format: 1, id: 'added-sparv1909', name: 'Reina Valera 1909', short: 'Reina Valera 1909', lang: 'spa',
      license: 'Public Domain. Public domain. From eBible.org.' },
    copyright: '^ < > TUR GEWASIN O BAIBASIT B',
    books: 27,
    progress: [[3, 0]],
    asked: ['spaRV1909'],
    failure: [true, 'eBible.org does not have this Bible right now. Try again later.'],
  });
  await page.close();
});

test('choosing a Bible file adds it and says so; a bad one says why', async () => {
  const page = await preview.open();
  await page.evaluate(() => document.getElementById('bibles').showModal());
  await page.setInputFiles('#bible-file', [{ name: '47-MRKaai.usfm', mimeType: 'text/plain', buffer: Buffer.from(mark) }]);
  await page.waitForFunction(() => document.getElementById('say').textContent.endsWith('was added. Choose it under Main Bible or Second Bible.'));
  assert.deepEqual(await page.evaluate(async () => ({
    say: document.getElementById('say').textContent,
    dialog: document.getElementById('bibles').open,
    input: document.getElementById('bible-file').value,
    listed: (await import('./js/library.js')).library.bibles.has('added-47-mrkaai'),
  })), { say: '47-MRKaai was added. Choose it under Main Bible or Second Bible.', dialog: false, input: '', listed: true });

  const skipping = makeZip([{ name: '00-FRTaai.usfm', data: '\\id FRT\n\\c 1\n\\v 1 x' }, { name: '47-MRKaai.usfm', data: mark },
    { name: 'notes.usfm', data: '\\c 1\n\\v 1 x' }, { name: 'keys.asc', data: 'key' }]);
  await page.setInputFiles('#bible-file', [{ name: 'two_usfm.zip', mimeType: 'application/zip', buffer: skipping }]);
  await page.waitForFunction(() => document.getElementById('say').textContent.startsWith('two was added.'));
  assert.equal(await page.textContent('#say'), 'two was added. Choose it under Main Bible or Second Bible. 2 files were left out: ' +
    '00-FRTaai.usfm (FRT is not one of the 66 books), notes.usfm (no book is named in it).');

  await page.setInputFiles('#bible-file', [{ name: 'broken.json', mimeType: 'application/json', buffer: Buffer.from('{') }]);
  await page.waitForFunction(() => document.getElementById('say').classList.contains('error'));
  assert.equal(await page.textContent('#say'), 'That file could not be read as a Bible package.');
  await page.close();
});

test('a Bible replaced under its id is searched in its new text', async () => {
  const page = await preview.open();
  const totals = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    const { find } = await import('/js/find.js');
    const add = (t) => library.addFrom([new File([JSON.stringify({ format: 1, id: 'foo', name: 'Foo',
      books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t }]] }] })], 'foo.json')]);
    const total = async (text) => (await find({ text, area: 'all' }, { ids: ['added-foo'] })).total;
    await add('alpha');
    const before = await total('alpha');
    await add('beta');
    return [before, await total('beta'), await total('alpha')];
  });
  assert.deepEqual(totals, [1, 1, 0]);
  await page.close();
});
