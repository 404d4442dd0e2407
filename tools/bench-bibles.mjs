// Prints how long the real reader's page takes to fetch and parse the two built-in Bibles
// (median of N rounds), and how large they are, as files and deflated in the executable.
//   tests/support/with-desktop node tools/bench-bibles.mjs [rounds]
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';

const rounds = Number(process.argv[2] ?? 10);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const files = ['bibles/nya.json', 'bibles/kjv.json'];

for (const file of files) {
  const bytes = readFileSync(path.join('src', file));
  const packed = deflateSync(bytes, { level: 9 }); // as the embedding tool packs it
  console.log(`${file}: ${(bytes.length / 1e6).toFixed(2)} MB, ${(packed.length / 1e6).toFixed(2)} MB deflated`);
}

const reader = await startReader(binary);
await reader.waitForPage();
const times = await reader.inPage(`
  const times = [];
  for (let i = 0; i < ${rounds}; i += 1) {
    const start = performance.now();
    await Promise.all(${JSON.stringify(files)}.map((file) => fetch('/' + file, { cache: 'no-store' }).then((r) => r.json())));
    times.push(performance.now() - start);
  }
  return times;`);
await reader.quit();
const sorted = [...times].sort((a, b) => a - b);
console.log(`fetch + JSON.parse of both, in the reader's web view: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, ` +
  `fastest ${sorted[0].toFixed(0)} ms (${rounds} rounds)`);
