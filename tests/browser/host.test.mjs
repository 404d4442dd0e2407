// js/host in a plain browser: files in IndexedDB, computer-only operations refused.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser } from '../support/browser.mjs';
import { inPage } from '../support/in-page.mjs';

const session = servedBrowser();
let page;

before(async () => {
  await session.ready;
  page = await session.browser.newPage();
  await page.goto(session.server.url);
  await page.waitForFunction(() => document.querySelector('#page > .sheet') !== null);
});

const withHost = (action, arg) =>
  inPage(page, `const { host } = await import('/js/host.js'); return (${action})(host, arg);`, arg);

test('the preview reports itself as a web browser', async () => {
  assert.equal(await withHost((host) => host.app), false);
  assert.deepEqual(await withHost((host) => host.start()), {
    folder: 'This web browser', standard: true, missing: false, version: 'preview', updates: false, opened: [],
  });
  assert.equal(await withHost((host) => host.checkUpdate()), null);
  assert.deepEqual(await withHost((host) => host.conflicts()), []);
});

test('files are written, read, replaced and removed in IndexedDB', async () => {
  const outcome = await withHost(async (host) => {
    const never = await host.read('settings.json');
    await host.write('notes.json', '[1]');
    await host.write('notes.json', '[1,2]');
    const written = await host.read('notes.json');
    await host.remove('notes.json');
    await host.remove('notes.json'); // removing what is not there is no failure
    return { never, written, removed: await host.read('notes.json') };
  });
  assert.deepEqual(outcome, { never: null, written: '[1,2]', removed: null });
});

test('bibles lists only keys under "bibles/", in key order', async () => {
  const names = await withHost(async (host) => {
    for (const name of ['bibles/zz.json', 'studies.json', 'bibles/a-1.json', 'biblesx.json', 'bibles/B.json'])
      await host.write(name, '{}');
    return host.bibles();
  });
  assert.deepEqual(names, ['bibles/B.json', 'bibles/a-1.json', 'bibles/zz.json']);
});

test('operations that need the computer refuse with one message', async () => {
  const messages = await withHost((host) =>
    Promise.all([
      host.openFolder(), host.chooseFolder(), host.useStandardFolder(),
      host.downloadBible('eng', () => {}), host.installUpdate(() => {}),
    ].map((promise) => promise.then(() => 'done', (error) => error.message))));
  assert.deepEqual(messages, Array(5).fill('This works in the installed reader.'));
});

test('saving a copy becomes a browser download under the given name', async () => {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    withHost((host) => host.saveCopy('my-study.biblestudy', '{"title":"Ruth"}')),
  ]);
  assert.equal(download.suggestedFilename(), 'my-study.biblestudy');
});
