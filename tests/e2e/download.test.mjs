// Bible downloads in the real window, from the stand-in library over HTTPS.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { startLibrary } from '../support/library-server.mjs';

const binary = path.resolve(process.env.READER_TEST_BINARY ?? 'build/velmora-bible-reader-under-test');
let library;
let reader;

before(async () => {
  library = await startLibrary();
  reader = await startReader(binary, { env: library.env });
  await reader.waitForPage();
});
after(async () => {
  await reader?.quit();
  await library?.stop();
});

// Runs the downloads of `ids` at once in the page; each gives its bytes' length, whether they are
// the server's bytes in an ArrayBuffer, and its progress, or its failure.
const download = (ids) =>
  reader.inPage(
    `const { host } = await import('/js/host.js');
    return Promise.all(arg.map((id) => {
      const progress = [];
      return host.downloadBible(id, (done, total) => progress.push([done, total])).then(
        (bytes) => ({ length: bytes.byteLength, served: bytes instanceof ArrayBuffer &&
          new Uint8Array(bytes).every((byte, i) => byte === i % 251), progress }),
        (failure) => ({ failure, progress }));
    }));`,
    ids,
  );

test('two downloads at once each arrive as bytes with progress on their own channel', async () => {
  // The server answers either only while both requests are in.
  const [small, large] = await download(['pair-200000', 'pair-500000']);
  for (const [answer, size] of [[small, 200000], [large, 500000]]) {
    assert.equal(answer.length, size);
    assert.ok(answer.served);
    assert.deepEqual(answer.progress.at(-1), [size, size]);
    assert.ok(answer.progress.every(([done, total], i, all) => total === size && done > (all[i - 1]?.[0] ?? 0)));
  }
  assert.deepEqual([await library.next(), await library.next()].sort(), [
    '/Scriptures/pair-200000_usfm.zip complete',
    '/Scriptures/pair-500000_usfm.zip complete',
  ]);
});

test('failures reach the page as the reader\'s messages, and a bad id reaches no server', async () => {
  const answers = await download(['status-404', 'eng web', 'sized-83886081', 'sized-0']);
  assert.deepEqual(
    answers.map((answer) => answer.failure ?? answer.length),
    [
      'eBible.org does not have this Bible right now. Try again later.',
      'That Bible is not in the list.',
      'That download is too large to be a Bible text.',
      0,
    ],
  );
  assert.deepEqual(answers[3].progress, []);
  const seen = [await library.next(), await library.next(), await library.next()].map((line) => line.split(' ')[0]);
  assert.deepEqual(seen.sort(), [
    '/Scriptures/sized-0_usfm.zip',
    '/Scriptures/sized-83886081_usfm.zip',
    '/Scriptures/status-404_usfm.zip',
  ]);
  await download(['sized-1']);
  assert.equal(await library.next(), '/Scriptures/sized-1_usfm.zip complete');
});
