// Prints how long the USFM conversion takes (median of some rounds) for the KJV's 66 books,
// the four real sets in data/fixtures, and two made-up books of about 1.4 MB whose every
// verse opens a footnote or added words that are never closed.
//   node tools/bench-usfm.mjs [rounds]
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildBible } from '../src/js/usfm.js';
import { readKjvSources } from './bibles/kjv-source.mjs';

const rounds = Number(process.argv[2] ?? 5);
const data = path.join(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..'), 'data');

const unclosed = (opening) => {
  let text = '\\id GEN\n\\c 1\n';
  for (let n = 1; n <= 16000; n += 1) text += `${`\\v ${n} ${opening} `.padEnd(87, 'words ')}\n`;
  return [text];
};

const sets = [['KJV', await readKjvSources()]];
for (const folder of await readdir(path.join(data, 'fixtures'))) {
  const place = path.join(data, 'fixtures', folder);
  const files = (await readdir(place)).filter((name) => /\.(usfm|sfm)$/i.test(name));
  sets.push([folder, await Promise.all(files.map((name) => readFile(path.join(place, name), 'utf8')))]);
}
sets.push(['16,000 unclosed footnotes', unclosed('\\f + \\ft a note')], ['16,000 unclosed added words', unclosed('\\add')]);

for (const [name, sources] of sets) {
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
