// Builds src/bibles/catalog.json, the catalogue of the Scripture library's downloadable Bibles,
// from the library's list in data/catalog/ and prints its figures beside the earlier
// catalogue's. Sizes are estimated (see tools/catalog/sizes.mjs) unless data/catalog/sizes.tsv
// holds the real one.
//   node tools/build-catalog.mjs            write the catalogue
//   node tools/build-catalog.mjs --check    write nothing; fail when the catalogue is not what the list gives
//                                           (printing the figures then; silent when it passes)
//   node tools/build-catalog.mjs --measure  print the zip figures of the fixtures that the estimates use
//   node tools/build-catalog.mjs --sizes-from-server [--library=https://ebible.org]
//       ask the library for every zip's real size (needs the internet), keep them in
//       data/catalog/sizes.tsv and write the catalogue
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { catalogRows, parseCsv, verseCount } from './catalog/rows.mjs';
import { estimate, measureFixtures, readKnownSizes, serverSizes, writeKnownSizes } from './catalog/sizes.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const list = path.join(root, 'data', 'catalog', 'ebible_status.csv');
const sizesFile = path.join(root, 'data', 'catalog', 'sizes.tsv');
const output = path.join(root, 'src', 'bibles', 'catalog.json');
const option = (name) => process.argv.find((arg) => arg.startsWith(`${name}=`))?.slice(name.length + 1);
const library = option('--library') ?? 'https://ebible.org';

// Listed while the search box is empty, in this order, when the library still has them
// (data/catalog/README.md tells which are not there, or there under another id).
const FIRST = ['tel2017', 'telotsa', 'tam2017', 'kan2017', 'hin2017', 'mal', 'mar', 'benirv', 'swhonen', 'lug', 'sna',
  'spaRV1909', 'porbr2018', 'fraLSG', 'engwebp'];

// The earlier catalogue's figures, printed beside this build's to show how the list has moved.
const earlier = {
  rows: 1296, languages: 1025, all: 214, new: 723, part: 359, rtl: 24, smallest: 21483, largest: 5271690, bytes: 385041,
};

if (process.argv.includes('--measure')) {
  for (const figures of await measureFixtures(path.join(root, 'data', 'fixtures'))) console.log(JSON.stringify(figures));
  process.exit(0);
}

const records = parseCsv(await readFile(list, 'utf8'));
const known = await readKnownSizes(sizesFile);
if (process.argv.includes('--sizes-from-server')) {
  const ids = catalogRows(records, () => 0).map((row) => row.id);
  const { sizes, missing } = await serverSizes(ids, library);
  for (const [id, bytes] of sizes) known.set(id, bytes);
  await writeKnownSizes(sizesFile, known);
  console.log(`${sizes.size} sizes from ${library}`);
  if (missing.length) console.log(`no size for ${missing.length}, estimated: ${missing.join(', ')}`);
}

const bibles = catalogRows(records, (record) => known.get(record.translationId) ?? estimate(record));
const ids = new Set(bibles.map((row) => row.id));
const first = FIRST.filter((id) => ids.has(id));
const text = `{"first":${JSON.stringify(first)},"bibles":[\n${bibles.map((row) => JSON.stringify(row)).join(',\n')}\n]}\n`;

const problems = [];
if (ids.size !== bibles.length) problems.push('two rows share an id');
for (const row of bibles) if (!/^[A-Za-z0-9_-]+$/.test(row.id)) problems.push(`the id ${row.id} is not a file name`);

const sizes = bibles.map((row) => row.size);
const figures = {
  rows: bibles.length,
  languages: new Set(bibles.map((row) => row.lang)).size,
  ...Object.fromEntries(['all', 'new', 'part'].map((holds) => [holds, bibles.filter((row) => row.holds === holds).length])),
  rtl: bibles.filter((row) => row.dir).length,
  smallest: Math.min(...sizes),
  largest: Math.max(...sizes),
  bytes: Buffer.byteLength(text),
};
const report = ['figure      this build   earlier'];
for (const [name, value] of Object.entries(figures)) report.push(`${name.padEnd(10)}${String(value).padStart(12)}${String(earlier[name]).padStart(10)}`);
report.push(`sizes: ${bibles.filter((row) => known.has(row.id)).length} from the library, the others estimated`);
const gone = FIRST.filter((id) => !ids.has(id));
if (gone.length) report.push(`not in the library's list any more, left out of first: ${gone.join(', ')}`);
const empty = records.filter((record) => record.downloadable === 'True' && verseCount(record) === 0);
if (empty.length) report.push(`rows the list counts no verse for: ${empty.map((record) => record.translationId).join(', ')}`);

const checking = process.argv.includes('--check');
if (checking) {
  const committed = await readFile(output, 'utf8').catch(() => null);
  if (committed !== text) problems.push('src/bibles/catalog.json is not what the list gives; run node tools/build-catalog.mjs');
} else if (!problems.length) {
  await writeFile(output, text);
}
// A check that passes says nothing.
if (!checking || problems.length) console.log(report.join('\n'));
for (const problem of problems) console.error(problem);
process.exitCode = problems.length ? 1 : 0;
