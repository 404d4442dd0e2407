// Writes src/icons.svg, the page's one sprite of Lucide icons, from the lucide-static package.
// The symbol ids are the names the page refers to, kept even when Lucide renames an icon.
//   node tools/icons.mjs
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const lucide = path.join(root, 'node_modules', 'lucide-static');
const out = path.join(root, 'src', 'icons.svg');

const names = [
  'chevron-left', 'chevron-right', 'chevron-down', 'search', 'sliders-horizontal', 'columns-2', 'notebook-pen',
  'book-open', 'settings', 'download', 'x', 'bookmark', 'info', 'plus', 'minus', 'square-pen', 'copy', 'trash-2',
  'folder-open', 'printer', 'file-text', 'share-2', 'check', 'arrow-left', 'arrow-right', 'languages',
];

const { version } = JSON.parse(await readFile(path.join(lucide, 'package.json'), 'utf8'));
const nodes = JSON.parse(await readFile(path.join(lucide, 'icon-nodes.json'), 'utf8'));
const licence = await readFile(path.join(lucide, 'LICENSE'), 'utf8');

// Old names live on as aliases in the package's exports ("default as Trash, default as Trash2");
// they lead to the icon that draws them now.
const exports = await readFile(path.join(lucide, 'dist', 'esm', 'lucide-static.mjs'), 'utf8');
const aliases = new Map();
for (const [, list, file] of exports.matchAll(/export \{([^}]+)\} from '\.\/icons\/([\w-]+)\.mjs'/g)) {
  for (const [, as] of list.matchAll(/default as (\w+)/g)) aliases.set(as, file);
}
const pascal = (name) => name.replace(/(^|-)(\w)/g, (_, __, c) => c.toUpperCase());

const renamed = [];
function iconNode(name) {
  if (nodes[name]) return nodes[name];
  const current = aliases.get(pascal(name));
  if (!current || !nodes[current]) throw new Error(`lucide-static ${version} has no icon "${name}"`);
  renamed.push(`${name} -> ${current}`);
  return nodes[current];
}

const escape = (value) => String(value).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
const element = ([tag, attrs]) =>
  `<${tag}${Object.entries(attrs).map(([k, v]) => ` ${k}="${escape(v)}"`).join('')}/>`;

const symbols = names.map((name) =>
  `  <symbol id="${name}" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ` +
  `stroke-linecap="round" stroke-linejoin="round">${iconNode(name).map(element).join('')}</symbol>`);

// The package's licence goes along in full: some of these icons come from Feather, whose MIT
// notice has to travel with them. XML comments may not hold "--".
const notice = licence.trim().replace(/-{2,}/g, (dashes) => '='.repeat(dashes.length));

const svg = [
  `<!-- Lucide icons, ISC License, Copyright (c) Lucide Contributors; lucide-static ${version}.`,
  '     Written by tools/icons.mjs; run it again rather than editing.',
  '',
  notice,
  '-->',
  '<svg xmlns="http://www.w3.org/2000/svg">',
  ...symbols,
  '</svg>',
  '',
].join('\n');
await writeFile(out, svg);

for (const line of renamed) console.log(`renamed: ${line} (id kept)`);
console.log(`${names.length} icons from lucide-static ${version}; src/icons.svg is ${Buffer.byteLength(svg)} bytes`);
