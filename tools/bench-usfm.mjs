// Prints how long the USFM conversion takes in Node (median of some rounds) for each set of
// tools/usfm-sets.mjs; tools/bench-window-usfm.mjs is its twin in the real window.
//   node tools/bench-usfm.mjs [rounds]
import { buildBible } from '../src/js/usfm.js';
import { usfmSets } from './usfm-sets.mjs';

const rounds = Number(process.argv[2] ?? 5);

for (const [name, sources] of await usfmSets()) {
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    buildBible(sources, {});
    times.push(performance.now() - start);
  }
  const megabytes = sources.reduce((sum, text) => sum + text.length, 0) / 1e6;
  const median = times.sort((a, b) => a - b)[Math.floor(rounds / 2)];
  console.log(`${name}: ${megabytes.toFixed(1)} MB in ${median.toFixed(0)} ms`);
}
