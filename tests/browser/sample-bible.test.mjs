// The built-in Chichewa Bible holds sample chapters: in place of one it lacks, a line says so
// and offers the whole Bible, which is downloaded through the library and then read instead.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked, inPage } from '../support/reader-page.mjs';
import { chichewaZip } from '../support/zip-file.mjs';
import { parseBook } from '../../src/js/usfm.js';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const line = 'This built-in Chichewa Bible holds a few sample chapters.';
const seen = (page) => page.evaluate(() => {
  const offer = document.querySelector('#page .sample');
  const get = document.getElementById('cta-get-whole-nya');
  const cells = [...document.querySelectorAll('#page .row')].map((row) => [...row.querySelectorAll('.cell')].map((cell) => cell.dataset.version));
  return {
    line: offer?.querySelector('p').firstChild.textContent ?? null,
    column: offer?.closest('.cell') ? [...offer.closest('.row').children].indexOf(offer.closest('.cell')) - offer.closest('.row').querySelectorAll('h2').length : null,
    button: get && [get.textContent, get.disabled, get.title],
    absent: document.querySelectorAll('#page .absent').length,
    verses: document.querySelectorAll('#page .v').length,
    // empty cells after the line keep the column side by side, and take no room stacked
    empty: [...document.querySelectorAll('#page .cell:empty')].filter((cell) => cell.offsetHeight > 0).length,
    rows: cells.length,
  };
});

test('a chapter the sample lacks is one line with the whole Bible offered, in its own column', async () => {
  const offered = { line, button: ['Get the whole Chichewa Bible (1.8 MB)', true, 'Works in the installed reader'], absent: 0 };
  const cases = [
    ['alone', { main: 'nya', compare: false }, 1200, { ...offered, column: null, verses: 0, rows: 0, empty: 0 }],
    ['left of the KJV', { main: 'nya', second: 'kjv', compare: true }, 1200, { ...offered, column: 0, verses: 26, rows: 26, empty: 25 }],
    ['right of the KJV, stacked', { main: 'kjv', second: 'nya', compare: true }, 380, { ...offered, column: 1, verses: 26, rows: 26, empty: 0 }],
  ];
  for (const [what, settings, width, expected] of cases) {
    const page = await preview.open({ settings: { ...settings, at: { book: 'GEN', chapter: 4 } }, width });
    await page.waitForSelector('#cta-get-whole-nya');
    assert.deepEqual(await seen(page), expected, what);
    // a chapter the sample holds reads as before
    await inPage(page, (m) => m.app.go({ book: 'GEN', chapter: 3 }));
    assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('#page .sample').length,
      document.querySelectorAll('#page .v[data-bible="nya"]').length]), [0, 24], what);
    await closeChecked(page);
  }
});

test('the line downloads the whole Bible with the dialog\'s texts, and the settings that named the sample name it', async () => {
  const { zip, usfm } = await chichewaZip();
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true, at: { book: 'GEN', chapter: 4 } } });
  await page.evaluate(async () => {
    const { host } = await import('/js/host.js');
    host.app = true; // as in the installed reader
    host.downloadBible = (id, onProgress) => new Promise((resolve, reject) => { window.download = { id, onProgress, resolve, reject }; });
    (await import('/js/app.js')).refresh();
  });
  const status = () => page.evaluate(() => document.getElementById('get-whole-nya')?.textContent ?? null);
  const alert = () => page.evaluate(() => document.querySelector('#page .sample [role="alert"]')?.textContent ?? null);

  await page.click('#cta-get-whole-nya');
  assert.deepEqual([await status(), await page.evaluate(() => window.download.id)], ['Starting…', 'nya']);
  await page.evaluate(() => window.download.onProgress(500000, 0));
  assert.equal(await status(), 'Downloading… 0.5 MB of 1.8 MB');
  await page.evaluate(() => window.download.reject('eBible.org does not have this Bible right now. Try again later.'));
  await page.waitForSelector('#cta-get-whole-nya');
  assert.equal(await alert(), 'eBible.org does not have this Bible right now. Try again later.');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-get-whole-nya');

  await page.click('#cta-get-whole-nya');
  assert.deepEqual([await status(), await alert()], ['Starting…', null]);
  await page.evaluate(async (bytes) => {
    window.download.onProgress(bytes.length, bytes.length);
    window.download.resolve(Uint8Array.from(bytes).buffer);
  }, [...zip]);
  await page.waitForSelector('#page .v[data-bible="added-nya"]');
  assert.deepEqual(await inPage(page, (m) => ({ main: m.store.settings.main, second: m.store.settings.second,
    id: m.library.get('added-nya').id, builtIn: m.library.bibles.has('nya') })), { main: 'kjv', second: 'added-nya', id: 'added-nya', builtIn: true });
  assert.equal(await page.textContent('#say'), 'The whole Chichewa Bible was added.');
  assert.deepEqual(await page.$eval('#page .v[data-bible="added-nya"][data-verse="1"]', (v) =>
    [v.getAttribute('aria-description').split(', ')[0], v.textContent.slice(v.querySelector('.num').textContent.length)]),
  ['Genesis 4:1', parseBook(usfm).chapters[3][0].t]);
  assert.equal(await page.$('#page .sample'), null);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'page');
  await closeChecked(page);
});
