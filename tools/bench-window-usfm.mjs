// The twin of tools/bench-usfm.mjs in the real window: how long the USFM conversion takes in
// the reader's web view (JavaScriptCore), median of some rounds, for each set of
// tools/usfm-sets.mjs, converted as the reader adds a Bible: in the converting worker.
//   tests/support/with-desktop node tools/bench-window-usfm.mjs [rounds]
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';
import { usfmSets } from './usfm-sets.mjs';

const rounds = Number(process.argv[2] ?? 3);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

const reader = await startReader(binary);
try {
  await reader.waitForPage();
  for (const [name, sources] of await usfmSets()) {
    const ms = await reader.inPage(`
      const [sources, rounds] = arg;
      const files = sources.map((text, i) => new File([text], 'book-' + i + '.usfm'));
      const times = [];
      for (let round = 0; round < rounds; round += 1) {
        const worker = new Worker('/js/convert-worker.js', { type: 'module' });
        const start = performance.now();
        const answer = await new Promise((resolve) => {
          worker.onmessage = ({ data }) => resolve(data);
          worker.postMessage(files);
        });
        times.push(performance.now() - start);
        worker.terminate();
        if ('problem' in answer) throw new Error(answer.problem);
      }
      return times.sort((a, b) => a - b)[Math.floor(rounds / 2)];`, [sources, rounds]);
    const megabytes = sources.reduce((sum, text) => sum + text.length, 0) / 1e6;
    console.log(`${name}: ${megabytes.toFixed(1)} MB in ${ms.toFixed(0)} ms`);
  }
} finally {
  await reader.quit();
}
