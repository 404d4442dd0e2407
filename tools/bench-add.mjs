// Adds the KJV as a USFM zip (its 66 books, about 4.6 MB of USFM) through library.addFrom in
// the real reader's web view, N times, and prints the time from the chosen file to the stored,
// listed Bible beside its floor from the same round (unzipping it and parsing the stored
// package), the longest the page's thread could not answer meanwhile (the conversion runs in a
// worker), and the web process's peak resident memory while adding.
//   tests/support/with-desktop node tools/bench-add.mjs [rounds]
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';
import { webProcesses } from '../tests/support/processes.mjs';
import { kjvZip } from '../tests/support/zip-file.mjs';
import { readKjvSources } from './bibles/kjv-source.mjs';

const rounds = Number(process.argv[2] ?? 5);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

const books = await readKjvSources();
const zip = kjvZip(books);
const usfmBytes = books.reduce((sum, text) => sum + Buffer.byteLength(text), 0);
console.log(`zip: ${(zip.length / 1e6).toFixed(2)} MB holding ${(usfmBytes / 1e6).toFixed(2)} MB of USFM in ${books.length} books`);

const reader = await startReader(binary);
await reader.waitForPage();
const [web] = webProcesses(binary);
const status = () => readFileSync(`/proc/${web}/status`, 'utf8');
const kib = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status())[1]);

await reader.inPage('window.benchZip = Uint8Array.from(atob(arg), (c) => c.charCodeAt(0));', zip.toString('base64'));
const times = [];
const floors = [];
const pauses = [];
let peak = 0;
const before = kib('VmRSS');
for (let i = 0; i < rounds; i += 1) {
  writeFileSync(`/proc/${web}/clear_refs`, '5'); // restart the peak count
  const seen = await reader.inPage(`
    const { library } = await import('/js/library.js');
    const { host } = await import('/js/host.js');
    // The page's thread answers a timer in between its own work: the longest wait is how
    // long the window could not answer the reader.
    let last = performance.now();
    let pause = 0;
    let ticking = true;
    const tick = () => {
      const now = performance.now();
      pause = Math.max(pause, now - last);
      last = now;
      if (ticking) setTimeout(tick, 0);
    };
    tick();
    const start = performance.now();
    const bible = await library.addFrom([new File([window.benchZip], 'engkjv_usfm.zip')]);
    const ms = performance.now() - start;
    ticking = false;
    const listed = (await host.bibles()).includes('bibles/' + bible.id + '.json') && library.bibles.has(bible.id);
    const { readZip } = await import('/js/zip.js');
    const stored = JSON.stringify(bible);
    const floorStart = performance.now();
    await readZip(window.benchZip.buffer, (name) => name.endsWith('.usfm'));
    JSON.parse(stored);
    return { ms, floor: performance.now() - floorStart, pause, listed, books: bible.books.length };`);
  if (!seen.listed) throw new Error(`not added: ${JSON.stringify(seen)}`);
  times.push(seen.ms);
  floors.push(seen.floor);
  pauses.push(seen.pause);
  peak = Math.max(peak, kib('VmHWM'));
}
await reader.quit();

const sorted = [...times].sort((a, b) => a - b);
const mib = (k) => `${(k / 1024).toFixed(0)} MiB`;
console.log(`chosen zip to stored, listed Bible: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, ` +
  `fastest ${sorted[0].toFixed(0)} ms, slowest ${sorted.at(-1).toFixed(0)} ms (${rounds} rounds)`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`floor (unzipping it and parsing the stored package): median ${median(floors).toFixed(0)} ms; ` +
  `ratio per round ${times.map((ms, i) => (ms / floors[i]).toFixed(2)).join(' ')}, median ${median(times.map((ms, i) => ms / floors[i])).toFixed(2)} ×`);
console.log(`longest the page's thread could not answer while adding: median ${[...pauses].sort((a, b) => a - b)[Math.floor(pauses.length / 2)].toFixed(0)} ms`);
console.log(`web process resident memory: ${mib(before)} before, peak ${mib(peak)} while adding`);
