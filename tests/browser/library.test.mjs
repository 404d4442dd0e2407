// js/library in the browser preview, with added Bibles kept in IndexedDB.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser } from '../support/browser.mjs';
import { startPreview, closeChecked } from '../support/reader-page.mjs';

const session = servedBrowser();

// A fresh page (with an empty IndexedDB) whose added Bible files are `files`.
async function pageWith(files) {
  const context = await session.browser.newContext();
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await page.goto(session.server.url);
  // the page loads the library itself as it starts; the files are stored after that
  await page.waitForFunction(() => document.querySelector('#page .scripture, #page > .sheet'));
  await page.evaluate(async (stored) => {
    const { host } = await import('/js/host.js');
    for (const [name, text] of Object.entries(stored)) await host.write(name, text);
  }, files);
  return { page, warnings };
}

const added = (id, lang = 'he') => JSON.stringify({ format: 1, id, name: id, short: id, lang, copyright: '', license: '',
  books: [{ code: 'JHN', name: 'יוחנן', chapters: [[{ n: '1', t: 'בראשית היה הדבר' }]] }] });

test('the built-in Bibles come first, then the added ones, and lookups fall back', async () => {
  const { page } = await pageWith({ 'bibles/added-b.json': added('added-b'), 'bibles/added-a.json': added('added-a'),
    'bibles/empty.json': '' });
  const seen = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    await library.load();
    await library.loadAdded();
    return {
      ids: [...library.bibles.keys()],
      added: [...library.bibles.values()].map((bible) => bible.added ?? false),
      unknown: library.get('no-such-bible').id,
      missingBook: library.chapter('added-a', 'GEN', 1),
      missingChapter: library.chapter('kjv', 'GEN', 51),
      genesis: library.chapter('kjv', 'GEN', 1).length,
      looks: [library.look('kjv'), library.look('added-a')],
      notes: typeof library.notes,
    };
  });
  assert.deepEqual(seen, {
    ids: ['nya', 'kjv', 'added-a', 'added-b'],
    added: [false, false, true, true],
    unknown: 'nya',
    missingBook: [],
    missingChapter: [],
    genesis: 31,
    looks: [{ lang: 'en' }, { lang: 'he', 'data-script': 'hebrew' }],
    notes: 'object',
  });
});

test('a Bible\'s language code becomes a lang attribute in its shortest form, and is stored as it came', async () => {
  const codes = [['heb', 'he'], ['tel', 'te'], ['lug', 'lg'], ['he', 'he'], ['grc', 'grc'], ['not a language', undefined], ['', undefined]];
  const files = Object.fromEntries(codes.map(([code], i) => [`bibles/added-${i}.json`, added(`added-${i}`, code)]));
  const { page } = await pageWith(files);
  const seen = await page.evaluate(async (count) => {
    const { library } = await import('/js/library.js');
    await library.load();
    await library.loadAdded();
    return Array.from({ length: count }, (_, i) => [library.get(`added-${i}`).lang, library.look(`added-${i}`).lang]);
  }, codes.length);
  assert.deepEqual(seen, codes);
});

test('one damaged added Bible hides them all and only warns', async () => {
  const { page, warnings } = await pageWith({ 'bibles/added-a.json': added('added-a'), 'bibles/broken.json': '{"format":' });
  const ids = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    await library.load();
    await library.loadAdded();
    return [...library.bibles.keys()];
  });
  assert.deepEqual(ids, ['nya', 'kjv']);
  assert.equal(warnings.length, 1);
  assert.match(warnings[0], /^Added Bibles could not be opened/);
});

test('removing an added Bible removes its file first', async () => {
  const { page } = await pageWith({ 'bibles/added-a.json': added('added-a') });
  const after = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    const { host } = await import('/js/host.js');
    await library.load();
    await library.loadAdded();
    await library.remove('added-a');
    return { ids: [...library.bibles.keys()], files: await host.bibles() };
  });
  assert.deepEqual(after, { ids: ['nya', 'kjv'], files: [] });
});

test('the KJV\'s notes come with its text when it is shown, and its Strong\'s numbers only when first asked for', async () => {
  const context = await session.browser.newContext();
  const page = await context.newPage();
  const fetched = [];
  page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  await page.goto(session.server.url);
  await page.waitForSelector('#page .v[data-bible="kjv"] .note-call');
  assert.deepEqual(fetched.filter((path) => path.startsWith('/bibles/kjv')).sort(), ['/bibles/kjv.json', '/bibles/kjv.margin.json']);
  const seen = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    const [first] = await Promise.all([library.extras('kjv', 'GEN', 1, 's'), library.extras('kjv', 'PSA', 3, 's')]);
    const [word] = first[0];
    return { word, text: library.chapter('kjv', 'GEN', 1)[0].t.slice(word[0], word[1]), length: first.length };
  });
  assert.deepEqual(seen, { word: [7, 16, 'H7225'], text: 'beginning', length: 31 });
  assert.equal(fetched.filter((path) => path === '/bibles/kjv.numbers.json').length, 1);
  await context.close();
});

test('at start an added Bible is listed whether it is shown or not, and drawn when it is', async () => {
  const preview = await startPreview();
  try {
    for (const [main, drawn] of [['added-a', 'added-a'], ['kjv', 'kjv']]) {
      const page = await preview.open({ settings: { main, compare: false, at: { book: 'JHN', chapter: 1 } }, files: { 'bibles/added-a.json': added('added-a') } });
      assert.equal(await page.$eval('#page .v', (verse) => verse.dataset.bible), drawn, main);
      await page.waitForFunction(async () => (await import('/js/library.js')).library.bibles.has('added-a'));
      await closeChecked(page);
    }
  } finally {
    await preview.close();
  }
});
