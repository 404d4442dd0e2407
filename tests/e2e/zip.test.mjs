// The zip reader in the reader's own web view, whose decompressor unpacks a whole input chunk
// at once (run through tests/support/with-desktop).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { webProcesses } from '../support/processes.mjs';
import { deflatedZeros, makeZip } from '../support/zip.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;

before(async () => {
  reader = await startReader(binary);
  await reader.waitForPage();
});
after(() => reader?.quit());

// The peak resident memory, in bytes, of the web process that this test's reader started.
function webProcessPeak() {
  const [web] = webProcesses(binary);
  return Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${web}/status`, 'utf8'))[1]) * 1024;
}

const readInPage = (zip) => reader.inPage(`
  const bytes = Uint8Array.from(atob(arg), (c) => c.charCodeAt(0));
  const { readZip } = await import('/js/zip.js');
  return readZip(bytes, (name) => /\\.(usfm|sfm)$/i.test(name))
    .then((texts) => [...texts].map(([name, text]) => [name, text.length]), (error) => error.message);`,
zip.toString('base64'));

test('a zip bomb declaring 1 KiB is refused in the web view with its memory far below the unpacked size', async () => {
  const inflated = 4096 * 2 ** 20;
  const zip = makeZip([{ name: 'a.usfm', data: '\\id MAT' }, { name: 'bomb.usfm', data: deflatedZeros(4096), size: 1024 }]);
  const before = webProcessPeak();
  assert.equal(await readInPage(zip), 'That zip file is too large to be a Bible text.');
  const grown = webProcessPeak() - before;
assert.ok(grown < inflated / 4, `the web process grew by ${Math.round(grown / 2 ** 20)} MiB`);
  assert.deepEqual(await readInPage(makeZip([{ name: 'b.sfm', data: 'x'.repeat(100000) }])), [['b.sfm', 100000]]);
});
