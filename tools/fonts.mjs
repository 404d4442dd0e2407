// Copies the page's reading fonts out of their npm packages into src/fonts/ and writes
// src/css/fonts.css. Only the subsets the reader uses are kept, so the page stays small.
//   node tools/fonts.mjs
import { copyFile, mkdir, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modules = path.join(root, 'node_modules');
const fontsDir = path.join(root, 'src', 'fonts');
const cssFile = path.join(root, 'src', 'css', 'fonts.css');

// Literata carries the reading text; italics are only needed for Latin (words added by translators).
const literata = {
  pkg: '@fontsource-variable/literata',
  family: 'Literata',
  slug: 'literata',
  normal: ['latin', 'latin-ext', 'vietnamese', 'greek', 'greek-ext', 'cyrillic', 'cyrillic-ext'],
  italic: ['latin', 'latin-ext'],
};

// One family per alphabet the page can tell apart (see scriptOf in src/js/library.js). `core` is
// what the face must cover; the range written out is the package's own, which adds the
// joiners, marks and punctuation each script is set with.
const scripts = [
  ['telugu', 'Noto Serif Telugu', ['0C00-0C7F']],
  ['tamil', 'Noto Serif Tamil', ['0B82-0BFA']],
  ['kannada', 'Noto Serif Kannada', ['0C80-0CF3']],
  ['malayalam', 'Noto Serif Malayalam', ['0D00-0D7F']],
  ['devanagari', 'Noto Serif Devanagari', ['0900-097F', '1CD0-1CF9', 'A8E0-A8FF']],
  ['bengali', 'Noto Serif Bengali', ['0980-09FE']],
  ['gujarati', 'Noto Serif Gujarati', ['0A80-0AFF']],
  ['gurmukhi', 'Noto Serif Gurmukhi', ['0A01-0A76']],
  ['oriya', 'Noto Serif Oriya', ['0B01-0B77']],
  ['sinhala', 'Noto Serif Sinhala', ['0D81-0DF4']],
  ['myanmar', 'Noto Serif Myanmar', ['1000-109F', 'A9E0-A9FE', 'AA60-AA7F']],
  ['thai', 'Noto Serif Thai', ['0E01-0E5B']],
  ['lao', 'Noto Serif Lao', ['0E81-0EDF']],
  ['khmer', 'Noto Serif Khmer', ['1780-17FF', '19E0-19FF']],
  ['ethiopic', 'Noto Serif Ethiopic', ['1200-1399', '2D80-2DDE', 'AB01-AB2E']],
  ['hebrew', 'Noto Serif Hebrew', ['0590-05FF', 'FB1D-FB4F']],
  ['arabic', 'Noto Naskh Arabic', ['0600-06FF', '0750-077F', '0870-08FF', 'FB50-FDFF', 'FE70-FEFC']],
  ['armenian', 'Noto Serif Armenian', ['0530-058F', 'FB13-FB17']],
  ['georgian', 'Noto Serif Georgian', ['10A0-10FF', '1C90-1CBF', '2D00-2D2F']],
].map(([name, family, core]) => {
  const slug = family.toLowerCase().replaceAll(' ', '-');
  // Noto Serif Myanmar has no variable build; its one weight is enough for running text.
  const variable = name !== 'myanmar';
  return {
    name, family, slug, core, variable,
    pkg: variable ? `@fontsource-variable/${slug}` : `@fontsource/${slug}`,
    css: variable ? 'wght.css' : '400.css',
  };
});

// The weights the page asks for; a face declares no more of this than its font has.
const weights = [200, 900];

const warnings = [];
const notes = [];

async function packageInfo(pkg) {
  const dir = path.join(modules, pkg);
  const json = JSON.parse(await readFile(path.join(dir, 'package.json'), 'utf8'));
  const metadata = JSON.parse(await readFile(path.join(dir, 'metadata.json'), 'utf8'));
  return { dir, version: json.version, license: metadata.license };
}

// The @font-face rules of one of the package's stylesheets.
async function faces(dir, css) {
  const text = await readFile(path.join(dir, css), 'utf8');
  return [...text.matchAll(/@font-face\s*{([^}]*)}/g)].map(([, body]) => {
    const prop = (name) => body.match(new RegExp(`${name}:\\s*([^;]+);`))?.[1].trim();
    const woff2 = prop('src').match(/url\(\.\/files\/([^)]+\.woff2)\)/)?.[1];
    return {
      style: prop('font-style'),
      weight: prop('font-weight').split(/\s+/).map(Number),
      file: woff2,
      range: prop('unicode-range'),
    };
  });
}

// "U+0900-097F,U+20B9" as [[0x900, 0x97f], [0x20b9, 0x20b9]].
function spans(range) {
  return range.split(',').map((part) => {
    const [lo, hi = lo] = part.trim().replace(/^U\+/i, '').split('-');
    return [parseInt(lo, 16), parseInt(hi, 16)];
  });
}

const hex = (n) => n.toString(16).toUpperCase().padStart(4, '0');

// The parts of `core` the face's range leaves out.
function gaps(core, range) {
  const have = spans(range);
  const missing = [];
  for (const [lo, hi] of spans(core.join(','))) {
    let start = null;
    for (let c = lo; c <= hi + 1; c++) {
      const covered = c <= hi && have.some(([a, b]) => c >= a && c <= b);
      if (!covered && c <= hi && start === null) start = c;
      if ((covered || c > hi) && start !== null) {
        missing.push(start === c - 1 ? `U+${hex(start)}` : `U+${hex(start)}-${hex(c - 1)}`);
        start = null;
      }
    }
  }
  return missing;
}

function fontFace({ family, style, weight, file, range }) {
  return [
    '@font-face {',
    `  font-family: "${family}";`,
    `  font-style: ${style};`,
    `  font-weight: ${weight.join(' ')};`,
    '  font-display: swap;',
    `  src: url("../fonts/${file}") format("woff2");`,
    `  unicode-range: ${range};`,
    '}',
  ].join('\n');
}

const copied = []; // [file, family slug, pkg, version, licence]
const licences = new Map(); // slug -> { pkg, version, license, dir }

async function take(info, slug, pkg, from, to) {
  await copyFile(path.join(info.dir, 'files', from), path.join(fontsDir, to));
  copied.push([to, slug, pkg, info.version, info.license.type]);
}

async function literataFaces() {
  const info = await packageInfo(literata.pkg);
  licences.set(literata.slug, { pkg: literata.pkg, ...info });
  const rules = [];
  for (const [style, css, subsets] of [['normal', 'wght.css', literata.normal], ['italic', 'wght-italic.css', literata.italic]]) {
    const found = await faces(info.dir, css);
    for (const subset of subsets) {
      if (!found.some((face) => face.file === `${literata.slug}-${subset}-wght-${style}.woff2`)) {
        warnings.push(`${literata.pkg} has no ${subset} ${style} subset`);
      }
    }
    // The package's order is kept: where ranges overlap, the face declared last is tried first.
    for (const face of found) {
      const subset = subsets.find((name) => face.file === `${literata.slug}-${name}-wght-${style}.woff2`);
      if (!subset) continue;
      const file = `${literata.slug}-${subset}${style === 'italic' ? '-italic' : ''}.woff2`;
      await take(info, literata.slug, literata.pkg, face.file, file);
      rules.push(fontFace({ family: literata.family, style, weight: face.weight, file, range: face.range }));
    }
  }
  return rules;
}

async function scriptFace(script) {
  const info = await packageInfo(script.pkg);
  licences.set(script.slug, { pkg: script.pkg, ...info });
  const found = (await faces(info.dir, script.css)).filter((face) => face.style === 'normal');
  const own = script.variable ? `${script.slug}-${script.name}-wght-normal.woff2` : `${script.slug}-${script.name}-400-normal.woff2`;
  // The script's own subset if there is one, else whichever file covers most of the script.
  const face = found.find((f) => f.file === own) ??
    found.toSorted((a, b) => gaps(script.core, a.range).length - gaps(script.core, b.range).length)[0];
  if (!face) throw new Error(`${script.pkg}: no normal faces in ${script.css}`);
  if (face.file !== own) warnings.push(`${script.pkg} has no ${script.name} subset; using ${face.file}`);
  const missing = gaps(script.core, face.range);
  if (missing.length) notes.push(`${script.family}: the package's range leaves out ${missing.join(', ')}`);

  const weight = script.variable
    ? [Math.max(weights[0], face.weight[0]), Math.min(weights[1], face.weight.at(-1))]
    : face.weight;
  if (script.variable && (weight[0] !== weights[0] || weight[1] !== weights[1])) {
    notes.push(`${script.family}: the font's weights are ${face.weight.join('–')}, declared as ${weight.join(' ')}`);
  }
  script.latin = !gaps(['0041-005A'], face.range).length;
  const file = `${script.slug}.woff2`;
  await take(info, script.slug, script.pkg, face.file, file);
  return fontFace({ family: script.family, style: 'normal', weight, file, range: face.range });
}

await rm(fontsDir, { recursive: true, force: true });
await mkdir(fontsDir, { recursive: true });
await mkdir(path.dirname(cssFile), { recursive: true });

const rules = await literataFaces();
for (const script of scripts) rules.push(await scriptFace(script));

const css = [
  '/* Written by tools/fonts.mjs from the font packages in package.json; run it again rather than editing. */',
  '',
  rules.join('\n\n'),
  '',
  '/* Text in these alphabets gets a serif drawn for it, unless the reader chose the sans face. */',
  ...scripts.map((s) => `:root:not([data-font="sans"]) [data-script="${s.name}"] { font-family: "${s.family}", var(--font-serif); }`),
  '',
  '/* The interface face falls back to these (css/theme) before any face of the desktop\'s; those',
  '   that also draw Latin letters come after the desktop\'s, which keeps the Latin letters. */',
  ':root {',
  `  --script-faces: ${scripts.filter((s) => !s.latin).map((s) => `"${s.family}"`).join(', ')};`,
  `  --latin-script-faces: ${scripts.filter((s) => s.latin).map((s) => `"${s.family}"`).join(', ')};`,
  '}',
  '',
].join('\n');
await writeFile(cssFile, css);

// Every family keeps its own notice, even where the texts are the same.
for (const [slug, { dir }] of licences) {
  await copyFile(path.join(dir, 'LICENSE'), path.join(fontsDir, `${slug}-LICENSE.txt`));
}

const readme = [
  '# Fonts',
  '',
  'Copied from npm packages by `tools/fonts.mjs`, which also writes `src/css/fonts.css`.',
  'All are under the SIL Open Font License 1.1; each family\'s notice is in its `-LICENSE.txt` file.',
  '',
  '| File | Package | Licence |',
  '| --- | --- | --- |',
  ...copied.map(([file, slug, pkg, version, type]) => `| ${file} | ${pkg}@${version} | ${type}, see ${slug}-LICENSE.txt |`),
  '',
  '## Copyright',
  '',
  ...[...licences.values()].map(({ pkg, license }) => `- ${pkg}: ${license.attribution}`),
  '',
].join('\n');
await writeFile(path.join(fontsDir, 'README.md'), readme);

let total = 0;
for (const name of await readdir(fontsDir)) total += (await stat(path.join(fontsDir, name))).size;
for (const line of notes) console.log(`note: ${line}`);
for (const line of warnings) console.warn(`warning: ${line}`);
console.log(`${copied.length} font files, ${licences.size} licences; src/fonts/ is ${(total / 1024).toFixed(1)} KiB (${total} bytes)`);
