// Starts the real reader and a blank WebKitGTK window (build/blank-window, drawing as the
// reader does) in turn, N times each (run inside tests/support/with-desktop), and prints the
// medians of: exec → the first text painted and exec → the text as it stays (both read from the
// screen by polling it with xwd), and the proportional memory (PSS) of each one's whole process
// tree once it has settled.
//   tests/support/with-desktop node tools/bench-startup.mjs [runs]
import path from 'node:path';
import { startOnce } from '../tests/support/screen-start.mjs';

const runs = Number(process.argv[2] ?? 5);
const programs = [
  ['reader', path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader')],
  ['blank window', path.resolve('build/blank-window')],
];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const samples = new Map(programs.map(([name]) => [name, []]));
for (const [, binary] of programs) await startOnce(binary); // the first start of each fills the caches
for (let i = 0; i < runs; i += 1) for (const [name, binary] of programs) samples.get(name).push(await startOnce(binary));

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
