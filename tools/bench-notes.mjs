// The KJV's margin notes against start-up: the reader started with the notes' callers shown and
// hidden (the notes come after the first chapter is drawn), each beside the blank window, and
// in the real window the time the notes' and the Strong's numbers' first fetch take.
//   tests/support/with-desktop node tools/bench-notes.mjs [runs]
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startOnce } from '../tests/support/screen-start.mjs';
import { startReader } from '../tests/support/webdriver.mjs';

const runs = Number(process.argv[2] ?? 5);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const blank = path.resolve('build/blank-window');
const root = mkdtempSync(path.join(tmpdir(), 'bench-notes-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A reader folder showing Genesis 1 of the KJV beside the Chichewa, with the callers on or off.
function folder(footnotes) {
  const data = path.join(root, `footnotes-${footnotes}`);
  const library = path.join(data, 'org.velmora.BibleReader', 'library');
  mkdirSync(library, { recursive: true });
  writeFileSync(path.join(library, 'settings.json'), JSON.stringify({ main: 'kjv', second: 'nya', compare: true, footnotes, at: { book: 'GEN', chapter: 1 } }));
  return { ...process.env, XDG_DATA_HOME: data };
}

const kinds = [['blank window', blank, process.env], ['notes shown', binary, folder(true)], ['notes hidden', binary, folder(false)]];
const samples = new Map(kinds.map(([name]) => [name, []]));
for (const [, program, env] of kinds) await startOnce(program, env); // the first start of each fills the caches
for (let i = 0; i < runs; i += 1) for (const [name, program, env] of kinds) samples.get(name).push(await startOnce(program, env));
const base = median(samples.get('blank window').map((s) => s.settled));
console.log(`runs: ${runs} each, interleaved; exec → the text as it stays, read from the screen`);
for (const [name] of kinds) {
  const list = samples.get(name);
  const first = median(list.map((s) => s.firstInk));
  const settled = median(list.map((s) => s.settled));
  console.log(`${name.padEnd(13)} first text ${first.toFixed(0).padStart(5)} ms   as it stays ${settled.toFixed(0).padStart(5)} ms (${(settled / base).toFixed(2)} × blank)` +
    `   PSS ${(median(list.map((s) => s.pss)) / 1024).toFixed(0).padStart(4)} MiB`);
}

// The first fetch of each file, in a fresh page, as the page asks for it.
const fetches = { notes: [], numbers: [] };
for (let i = 0; i < runs; i += 1) {
  const reader = await startReader(binary, { env: folder(false) });
  await reader.waitForPage();
  const timed = await reader.inPage(`const { library } = await import('/js/library.js');
    const time = async (field) => { const start = performance.now(); await library.extras('kjv', 'PSA', 119, field); return performance.now() - start; };
    return { notes: await time('f'), numbers: await time('s') };`);
  fetches.notes.push(timed.notes);
  fetches.numbers.push(timed.numbers);
  await reader.quit();
}
for (const [name, list] of Object.entries(fetches)) {
  console.log(`first fetch of the KJV's ${name.padEnd(7)} min ${Math.min(...list).toFixed(0)} ms, median ${median(list).toFixed(0)} ms, max ${Math.max(...list).toFixed(0)} ms`);
}
