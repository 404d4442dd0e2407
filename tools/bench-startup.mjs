// Starts the real reader and a blank WebKitGTK window (build/blank-window, drawing as the
// reader does) in turn, N times each (run inside tests/support/with-desktop), and prints the
// medians of: exec → the first text painted and exec → the text as it stays (both read from the
// screen by polling it with xwd), and the proportional memory (PSS) of each one's whole process
// tree once it has settled. Given a number of added Bibles, the reader starts instead on two
// reader folders showing the KJV alone: one with none added, one with that many copies of the KJV.
//   tests/support/with-desktop node tools/bench-startup.mjs [runs] [added Bibles]
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startOnce } from '../tests/support/screen-start.mjs';
import { storedForm } from '../src/js/library.js';

const runs = Number(process.argv[2] ?? 5);
const added = Number(process.argv[3] ?? 0);
const reader = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

// A reader folder showing the KJV alone with `count` added copies of it; gives its env.
function folder(root, count) {
  const data = path.join(root, `added-${count}`);
  const library = path.join(data, 'org.velmora.BibleReader', 'library');
  mkdirSync(path.join(library, 'bibles'), { recursive: true });
  writeFileSync(path.join(library, 'settings.json'), JSON.stringify({ main: 'kjv', second: 'nya', compare: false, at: { book: 'JHN', chapter: 3 } }));
  const kjv = JSON.parse(readFileSync('src/bibles/kjv.json', 'utf8'));
  for (let i = 1; i <= count; i += 1) {
    const bible = storedForm({ ...kjv, id: `kjv-${i}`, name: `King James copy ${i}` });
    writeFileSync(path.join(library, 'bibles', `${bible.id}.json`), JSON.stringify(bible));
  }
  return { ...process.env, XDG_DATA_HOME: data };
}

let readers = [['reader', reader, process.env]];
if (added > 0) {
  const root = mkdtempSync(path.join(tmpdir(), 'bench-startup-'));
  readers = [['none added', reader, folder(root, 0)], [`${added} added`, reader, folder(root, added)]];
}
const programs = [...readers, ['blank window', path.resolve('build/blank-window'), process.env]];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const samples = new Map(programs.map(([name]) => [name, []]));
for (const [, binary, env] of programs) await startOnce(binary, env); // the first start of each fills the caches
for (let i = 0; i < runs; i += 1) for (const [name, binary, env] of programs) samples.get(name).push(await startOnce(binary, env));

const figures = (name) => {
  const list = samples.get(name);
  return { firstInk: median(list.map((s) => s.firstInk)), settled: median(list.map((s) => s.settled)), pss: median(list.map((s) => s.pss)) };
};
const blank = figures('blank window');
console.log(`runs: ${runs} each, interleaved; times from exec, read from the screen (one poll ≈ a few tens of ms)`);
for (const [name] of programs) {
  const f = figures(name);
  console.log(`${name.padEnd(13)} first text ${f.firstInk.toFixed(0).padStart(5)} ms (${(f.firstInk / blank.firstInk).toFixed(2)} × blank)` +
    `   as it stays ${f.settled.toFixed(0).padStart(5)} ms (${(f.settled / blank.settled).toFixed(2)} × blank)` +
    `   PSS of the process tree ${(f.pss / 1024).toFixed(0).padStart(4)} MiB`);
}
if (added > 0) {
  const [none, some] = readers.map(([name]) => figures(name));
  console.log(`${added} added against none added: first text ${(some.firstInk / none.firstInk).toFixed(2)} ×, PSS ${((some.pss - none.pss) / 1024).toFixed(0)} MiB more`);
}
