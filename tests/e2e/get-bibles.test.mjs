// A Bible downloaded through the Get more Bibles dialog in the real window, from a local
// HTTPS library, is read at once and is still there after a restart.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { startLibrary } from '../support/library-server.mjs';
import { zipFolder } from '../support/zip-file.mjs';
import { parseBook } from '../../src/js/usfm.js';

const binary = path.resolve(process.env.READER_TEST_BINARY ?? 'build/velmora-bible-reader-under-test');
const miniafia = 'data/fixtures/aai-miniafia-ebible-layout';
const library = await startLibrary();
// A reader folder of this test's own, so the other real-window tests start as they expect.
const data = await mkdtemp(path.join(tmpdir(), 'reader-data-'));
const env = { ...library.env, XDG_DATA_HOME: data };
after(async () => {
  await library.stop();
  await rm(data, { recursive: true, force: true });
});
await writeFile(path.join(library.folder, 'aai_usfm.zip'), await zipFolder(miniafia));
const mark = parseBook(await readFile(`${miniafia}/47-MRKaai.usfm`, 'utf8'));
const shown = `return { place: document.getElementById('place').textContent,
  bible: document.querySelector('#page .v')?.dataset.bible ?? '', lang: document.querySelector('#page [lang]')?.lang ?? '',
  first: document.querySelector('#page .v[data-verse="1"]')?.textContent ?? '' }`;

async function readerOnPage() {
  const reader = await startReader(binary, { env });
  await reader.waitForPage();
  return reader;
}

test('the dialog downloads a Bible from the library, which is read at once and kept', async () => {
  let reader = await readerOnPage();
  try {
    await reader.inPage(`(await import('/js/app.js')).go({ book: 'MRK', chapter: 1 });
      await (await import('/js/bibles-dialog.js')).openBibles();
      const query = document.getElementById('bibles-query');
      query.value = 'Miniafia';
      query.dispatchEvent(new Event('input'));
      document.getElementById('cta-get-aai').click();`);
    await reader.waitFor('return document.getElementById("cta-get-aai")?.textContent === "Read it"', 'the downloaded Bible', 30000);
    assert.equal(await reader.script('return document.getElementById("cta-beside-aai").textContent'), 'Show beside');
    await reader.script('document.getElementById("cta-get-aai").click()');
    await reader.waitFor('return document.querySelector("#page .v")?.dataset.bible === "added-aai"', 'Mark in Miniafia');
    const seen = await reader.script(shown);
    assert.deepEqual({ ...seen, first: seen.first.includes(mark.chapters[0][0].t.replaceAll('*', '').split('\n')[0]) },
      { place: `${mark.name} 1`, bible: 'added-aai', lang: 'aai', first: true });
    assert.equal(await library.next(), '/Scriptures/aai_usfm.zip complete');
  } finally {
    await reader.quit();
  }

  reader = await readerOnPage();
  try {
    const seen = await reader.script(shown);
    assert.deepEqual([seen.place, seen.bible], [`${mark.name} 1`, 'added-aai']);
    // Named by the catalogue; the zip's notice page gave the copyright.
    assert.deepEqual(await reader.inPage(`const { library } = await import('/js/library.js');
      const { name, copyright } = library.get('added-aai');
      return [name, copyright.includes('Creative Commons')];`), ['Minaifia NT', true]);
  } finally {
    await reader.quit();
  }
});
