// Builds the built-in Bible packages from the source data in data/ with the reader's own
// USFM conversion, checks them, and prints their figures.
//   node tools/build-bibles.mjs
import { readFile, writeFile } from 'node:fs/promises';
import { gunzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildBible, checkBible } from '../src/js/usfm.js';
import { figures } from './bibles/figures.mjs';
import { kjvSources } from './bibles/kjv-source.mjs';
import { nyaSources } from './bibles/nya-source.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const data = path.join(root, 'data');
const out = path.join(root, 'src', 'bibles');

const headers = {
  kjv: {
    id: 'kjv',
    name: 'King James Version',
    short: 'KJV',
    lang: 'en',
    copyright: 'The King James Version (Authorized Version) of 1611, in the text of the public library\'s edition.',
    license: 'Public domain. In the United Kingdom the text is held under letters patent by the Crown.',
  },
  nya: {
    id: 'nya',
    name: 'Tsekulani Mawu a Mulungu mu Chichewa Chalero',
    short: 'Chichewa',
    lang: 'ny',
    copyright: 'Biblica® Open Chichewa Contemporary Bible (Tsekulani Mawu a Mulungu mu Chichewa Chalero™), ' +
      '© 2002, 2016 Biblica, Inc.',
    license: 'Creative Commons Attribution-ShareAlike 4.0 International (CC BY-SA 4.0). ' +
      'Biblica® is a trademark of Biblica, Inc.',
  },
};

async function build(id, sources) {
  const bible = checkBible(buildBible(sources, headers[id]));
  await writeFile(path.join(out, `${id}.json`), JSON.stringify(bible));
  await writeFile(path.join(out, `${id}.meta.json`), `${JSON.stringify(headers[id], null, 2)}\n`);
  return bible;
}

const kjv = await build('kjv', kjvSources(gunzipSync(await readFile(path.join(data, 'kjv', 'engKJV2006eb.imp.gz')))
  .toString('utf8')));
const nya = await build('nya', await nyaSources(path.join(data, 'nya')));
for (const bible of [kjv, nya]) console.log(bible.id, JSON.stringify(figures(bible)));
