// js/find with its real module worker, in Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser } from '../support/browser.mjs';

const session = servedBrowser();

// A blank document of the page's origin, so the reading page does not run beside the test.
async function blankPage() {
  const page = await session.browser.newPage();
  const blank = `${session.server.url}blank.html`;
  await page.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Test</title>' }));
  await page.goto(blank);
  await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    const { find, forget } = await import('/js/find.js');
    const bible = (text) => ({ id: 'test', books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: text }]] }] });
    // Outcomes as text, so that failures and replaced searches can be compared too.
    const outcome = (search) => search.then((result) => result ?? 'nothing', (error) => `failed: ${error.message}`);
    Object.assign(window, { library, find, forget, bible, outcome });
  });
  return page;
}

test('a search answers with its result, and failures come back as the reader\'s messages', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    library.bibles.set('test', bible('In the *beginning* was the Word'));
    return [
      await outcome(find({ text: 'beginning', area: 'all' }, { ids: ['test'] })),
      await outcome(find({ text: 'word', area: 'all' }, { items: [{ id: 7, text: 'the Word' }, { text: 'a word' }], page: { from: 0, size: 1 } })),
      await outcome(find({ text: 'a', area: 'all' }, { ids: ['test'] })),
      await outcome(find({ text: 5, area: 'all' }, { ids: ['test'] })),
    ];
  });
  assert.deepEqual(seen, [
    { total: 1, books: 1, hits: [{ bible: 'test', book: 'JHN', name: 'John', chapter: 1, from: '1',
      parts: [['In the ', false], ['beginning', true], [' was the Word', false]] }] },
    { total: 2, books: 0, hits: [{ id: 7, parts: [['the ', false], ['Word', true]] }] },
    'failed: Type at least two letters.',
    'failed: The search could not finish. Try different words.',
  ]);
});

test('a newer search replaces a running one, whose caller receives nothing', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    library.bibles.set('test', bible('In the beginning was the Word'));
    const first = outcome(find({ text: 'beginning', area: 'all' }, { ids: ['test'] }));
    const second = outcome(find({ text: 'word', area: 'all' }, { ids: ['test'] }));
    return [await first, (await second).total];
  });
  assert.deepEqual(seen, ['nothing', 1]);
});

// Backtracks for far longer than any limit.
const endless = { request: { text: '(a+)+$', match: 'pattern' }, items: [{ text: `${'a'.repeat(40)}!` }] };
const tooLong = 'failed: That pattern takes too long. Make it shorter or more exact.';

test('a search longer than the limit ends its worker, and the next one starts afresh', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async ({ request, items }) => {
    const slow = outcome(find(request, { items, limit: 300 }));
    return [await slow, (await find({ text: 'aa', match: 'pattern' }, { items: [{ text: 'aa' }] })).total];
  }, endless);
  assert.deepEqual(seen, [tooLong, 1]);
});

test('the limit is 8 s unless given', async () => {
  const page = await blankPage();
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000); // the page's time moves only when told
  await page.evaluate(({ request, items }) => {
    window.slow = 'running';
    outcome(find(request, { items })).then((seen) => { window.slow = seen; });
  }, endless);
  const after = async (ms) => {
    await page.clock.runFor(ms);
    return page.evaluate(() => window.slow);
  };
  assert.deepEqual([await after(7990), await after(20)], ['running', tooLong]);
});

test('the worker keeps its copy of a Bible until told to forget it', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    const count = async (text) => (await find({ text, area: 'all' }, { ids: ['test'] })).total;
    library.bibles.set('test', bible('alpha'));
    const before = await count('alpha');
    library.bibles.set('test', bible('beta'));
    const kept = await count('beta');
    forget();
    return [before, kept, await count('beta')];
  });
  assert.deepEqual(seen, [1, 0, 1]);
});

test('a Bible the library reloads, replaces or removes is searched anew, never in the worker\'s old copy', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    const { addedBibles } = await import('/js/store.js');
    const id = 'added-test';
    const stored = (text) => ({ ...bible(text), format: 1, id, name: 'Test' });
    const count = async (text) => (await find({ text, area: 'all' }, { ids: [id] })).total;
    await addedBibles.add(stored('alpha'));
    await library.loadAdded();
    const loaded = await count('alpha');
    await addedBibles.add(stored('beta'));
    await library.loadAdded();
    const reloaded = await count('beta');
    await library.addFrom([new File([JSON.stringify(stored('gamma'))], 'test.json')]);
    const replaced = await count('gamma');
    await library.remove(id);
    return [loaded, reloaded, replaced, await count('gamma')];
  });
  assert.deepEqual(seen, [1, 1, 1, 0]);
});

test('a worker that cannot load fails the search with the message to restart', async () => {
  const page = await blankPage();
  await page.route('**/js/search-worker.js', (route) => route.fulfill({ status: 404, body: '' }));
  const seen = await page.evaluate(() => outcome(find({ text: 'word', area: 'all' }, { items: [{ text: 'word' }] })));
  assert.equal(seen, 'failed: The search could not start. Close the reader and open it again.');
});

test('the worker fetches a built-in Bible itself, and a Bible it cannot fetch fails the search', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    library.bibles.set('kjv', { id: 'kjv', books: [] }); // the worker does not take the page's copy
    const found = await outcome(find({ text: 'Methuselah', area: 'all' }, { ids: ['kjv'] }));
    return found.total;
  });
  assert.equal(seen, 6);
  await page.route('**/bibles/nya.json', (route) => route.fulfill({ status: 404, body: '' }));
  const failed = await page.evaluate(async () => {
    library.bibles.set('nya', { id: 'nya', books: [] });
    return outcome(find({ text: 'Mulungu', area: 'all' }, { ids: ['nya'] }));
  });
  assert.equal(failed, 'failed: The search could not finish. Try different words.');
});

test('the worker reads an added Bible from its stored file, not from the page\'s copy', async () => {
  const page = await blankPage();
  const seen = await page.evaluate(async () => {
    const { host } = await import('/js/host.js');
    await host.write('bibles/added-test.json', JSON.stringify({ ...bible('as stored'), format: 1, id: 'added-test' }));
    await library.loadAdded();
    library.get('added-test').books[0].chapters[0][0].t = 'changed in the page';
    const count = async (text) => (await find({ text, area: 'all' }, { ids: ['added-test'] })).total;
    return [await count('stored'), await count('changed')];
  });
  assert.deepEqual(seen, [1, 0]);
});
