// In the real window, the built-in Chichewa Bible's sample line downloads the whole Bible from
// a local HTTPS library, which then is the main Bible and shows the chapters the sample lacks.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { startLibrary } from '../support/library-server.mjs';
import { chichewaZip } from '../support/zip-file.mjs';
import { parseBook } from '../../src/js/usfm.js';

const binary = path.resolve(process.env.READER_TEST_BINARY ?? 'build/velmora-bible-reader-under-test');
const library = await startLibrary();
// A reader folder of this test's own, so the other real-window tests start as they expect.
const data = await mkdtemp(path.join(tmpdir(), 'reader-data-'));
after(async () => {
  await library.stop();
  await rm(data, { recursive: true, force: true });
});
const { zip, usfm } = await chichewaZip();
await writeFile(path.join(library.folder, 'nya_usfm.zip'), zip);

test('the sample line gets the whole Chichewa Bible, which the reader then reads', async () => {
  const reader = await startReader(binary, { env: { ...library.env, XDG_DATA_HOME: data } });
  try {
    await reader.waitForPage();
    await reader.inPage(`(await import('/js/app.js')).go({ book: 'GEN', chapter: 4 });`);
    await reader.waitFor('return document.getElementById("cta-get-whole-nya")?.disabled === false', 'the offer of the whole Bible');
    assert.equal(await reader.script('return document.querySelector("#page .sample p").firstChild.textContent'),
      'This built-in Chichewa Bible holds a few sample chapters.');
    await reader.click('#cta-get-whole-nya');
    await reader.waitFor('return document.querySelector("#page .v")?.dataset.bible === "added-nya"', 'Genesis 4 in Chichewa', 30000);
    assert.deepEqual(await reader.inPage(`const { settings } = await import('/js/store.js');
      const { library } = await import('/js/library.js');
      return { main: settings.main, second: settings.second, builtIn: library.bibles.has('nya'),
        said: document.getElementById('say').textContent, place: document.getElementById('place').textContent,
        first: ((v) => [v.getAttribute('aria-description').split(', ')[0], v.textContent.slice(v.querySelector('.num').textContent.length)])(
          document.querySelector('#page .v[data-bible="added-nya"][data-verse="1"]')) };`),
    { main: 'added-nya', second: 'kjv', builtIn: true, said: 'The whole Chichewa Bible was added.', place: 'Genesis 4',
      first: ['Genesis 4:1', parseBook(usfm).chapters[3][0].t] });
    assert.equal(await library.next(), '/Scriptures/nya_usfm.zip complete');
  } finally {
    await reader.quit();
  }
});
