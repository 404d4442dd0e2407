// Builds src/bibles/strongs.json, Strong's Hebrew and Greek dictionaries as the page fetches
// them on first use, from the module exports in data/strongs/. With --check it writes nothing
// and fails when the file is not what the exports give or when the entry counts change, and
// prints nothing when all is well.
//   node tools/build-strongs.mjs [--check]
//
// The file: {"format":1,"H":{"7225":{…}},"G":{…}}, one entry per line, keyed by the number
// without its letter or leading zeros. An entry holds w (the original word), t (its
// transliteration), p (how to say it), d (the dictionary's text, markup removed; numbers it
// names are written H24 or G26) and see (those numbers, in the order the text names them),
// each left out when the dictionary has none. Numbers the dictionary marks "Not Used" have no entry.
//
// The exports were made on Debian 12 with the packages the build does not need:
//   apt-get install sword-dict-strongs-hebrew sword-dict-strongs-greek libsword-utils
//   mod2imp StrongsHebrew | gzip -9 -n > data/strongs/StrongsHebrew.imp.gz
//   mod2imp StrongsGreek | gzip -9 -n > data/strongs/StrongsGreek.imp.gz
// (the module names are in /usr/share/sword/mods.d/*.conf); then run this tool.
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const sources = { H: 'StrongsHebrew.imp.gz', G: 'StrongsGreek.imp.gz' };
const output = path.join(root, 'src', 'bibles', 'strongs.json');
const expected = { H: 8674, G: 5523 };
const checking = process.argv.includes('--check');
const problems = [];

const entities = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
// The Hebrew transliteration writes a half vowel as a raised letter.
const raised = { e: 'ᵉ', o: 'ᵒ', a: 'ᵃ' };

// The first match of `pattern`: the element's text and where it ends.
function element(body, pattern) {
  const found = pattern.exec(body);
  return found && { text: found[1], end: found.index + found[0].length };
}

function plain(markup) {
  return markup
    .replace(/<hi rend="super">([^<]*)<\/hi>/g, (_, letters) => [...letters].map((c) => raised[c] ?? c).join(''))
    // the Greek's Beta code spelling repeats the Greek word
    .replace(/<orth [^>]*type="writing"[^>]*>[\s\S]*?<\/orth>/g, '')
    // a second form's pronunciation, inside the text
    .replace(/<pron\b[^>]*>([\s\S]*?)<\/pron>/g, '($1)')
    .replace(/<[^>]*>/g, ' ')
    .replace(/&(\w+);/g, (all, name) => entities[name] ?? all)
    .replace(/\b([HG])0+(\d)/g, '$1$2');
}

// The Hebrew export writes the comma after a word as braces around it: "{chief} (fore-) father
// ({[-less]}) X {patrimony} principal" is Strong's "chief, (fore-) father ([-less]), X patrimony, principal".
const commas = (text) => text.replace(/\{([^{}]*)\}\)/g, '$1),').replace(/\{([^{}]*)\}/g, '$1,');

// The Hebrew writes each of a word's forms apart from the next by two spaces or more, the
// Hebrew ones in the opposite order to their transliterations.
const forms = (text, reversed) => {
  const each = text.trim().split(/\s{2,}/).map((form) => tidy(commas(form)));
  return (reversed ? each.reverse() : each).join(', ');
};

const tidy = (text) => text
  .replace(/\s+/g, ' ')
  .replace(/\( /g, '(')
  .replace(/ ([),;:.])/g, '$1')
  .replace(/,,/g, ',')
  .trim();

function entry(body, letter) {
  const word = element(body, /<orth>([\s\S]*?)<\/orth>/);
  if (!word) return null;
  const trans = element(body, /<orth [^>]*type="trans"[^>]*>([\s\S]*?)<\/orth>/);
  const pron = element(body, /<pron\b[^>]*>([\s\S]*?)<\/pron>/);
  const rest = body.slice(Math.max(word.end, trans?.end ?? 0, pron?.end ?? 0));
  const see = [];
  for (const [, number] of rest.matchAll(/<ref target="[^"]*">\s*([HG]\d+)\s*<\/ref>/g)) {
    const name = number.replace(/^([HG])0+/, '$1');
    if (!see.includes(name)) see.push(name);
  }
  const fields = {
    w: forms(plain(word.text), letter === 'H'),
    t: trans && forms(plain(trans.text)),
    p: pron && tidy(commas(plain(pron.text))),
    // a comma the Greek leaves between the pronunciation and the text
    d: tidy(commas(plain(rest))).replace(/^[,;]\s*/, ''),
    see: see.length ? see : undefined,
  };
  if (letter === 'G') fields.d = fields.d.replace(/\s*[:;]?\s*--\s*/g, ':—');
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value));
}

async function dictionary(letter) {
  const imp = gunzipSync(await readFile(path.join(root, 'data', 'strongs', sources[letter]))).toString('utf8');
  const entries = {};
  for (const [, key, body] of imp.matchAll(/^\$\$\$(\d+)[ \t\r]*\n([\s\S]*?)(?=^\$\$\$|(?![\s\S]))/gm)) {
    const number = String(Number(key));
    const made = entry(body, letter);
    if (!made) {
      if (!/Not Used/.test(body)) problems.push(`${letter}${number} has no word`);
      continue;
    }
    if (entries[number] && JSON.stringify(entries[number]) !== JSON.stringify(made)) problems.push(`${letter}${number} is given twice`);
    for (const value of Object.values(made).flat()) {
      if (/[<>{}]/.test(value)) problems.push(`${letter}${number} keeps markup: ${value.slice(0, 80)}`);
    }
    entries[number] = made;
  }
  const count = Object.keys(entries).length;
  if (count !== expected[letter]) problems.push(`${sources[letter]} gives ${count} entries, not ${expected[letter]}`);
  return entries;
}

const lines = (entries) => Object.entries(entries).map(([number, made]) => `${JSON.stringify(number)}:${JSON.stringify(made)}`).join(',\n');
const H = await dictionary('H');
const G = await dictionary('G');
const text = `{"format":1,"H":{\n${lines(H)}\n},"G":{\n${lines(G)}\n}}\n`;

if (!checking) {
  await writeFile(output, text);
  console.log(`H ${Object.keys(H).length} entries, G ${Object.keys(G).length} entries, ${Buffer.byteLength(text)} bytes`);
} else {
  const committed = await readFile(output, 'utf8').catch(() => null);
  if (committed !== text) problems.push('src/bibles/strongs.json is not what the exports give; run node tools/build-strongs.mjs');
}
for (const problem of problems) console.error(problem);
process.exitCode = problems.length ? 1 : 0;
