// Hands N study files of 20 MiB to the running reader through a later launch (run inside
// tests/support/with-desktop) and prints how long the later launch took and the longest
// the window's own thread left a WebDriver call about the window unanswered meanwhile.
//   tests/support/with-desktop node tools/bench-handover.mjs [files]
import { execFile } from 'node:child_process';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { startReader } from '../tests/support/webdriver.mjs';

const count = Number(process.argv[2] ?? 12);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const folder = await mkdtemp(path.join(tmpdir(), 'handover-'));
const text = JSON.stringify({ title: 'Large', pad: 'w'.repeat(20 * 1024 * 1024 - 30) });
const files = [];
for (let i = 0; i < count; i += 1) {
  files.push(path.join(folder, `large-${i}.biblestudy`));
  await writeFile(files.at(-1), text);
}
const reader = await startReader(binary);
await reader.waitForPage();
await reader.script('window.received = 0; velmoraHost.listen("shared-file", () => { window.received += 1; });');

let longest = 0;
let launching = true;
const started = performance.now();
const launch = promisify(execFile)(binary, files, { timeout: 120000 }).then(() => performance.now() - started);
const probe = (async () => {
  while (launching) {
    const asked = performance.now();
    await reader.get('/window/rect'); // answered by the window's thread alone
    longest = Math.max(longest, performance.now() - asked);
  }
})();
const launched = await launch;
await reader.waitFor(`return window.received === ${count}`, 'every file', 120000);
const delivered = performance.now() - started;
launching = false;
await probe;
await reader.quit();
console.log(`${count} files of 20 MiB: later launch ended after ${launched.toFixed(0)} ms, ` +
  `all delivered after ${delivered.toFixed(0)} ms, window thread unanswered for at most ${longest.toFixed(0)} ms`);
