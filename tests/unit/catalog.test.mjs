import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { catalogRows, parseCsv } from '../../tools/catalog/rows.mjs';
import { serverSizes } from '../../tools/catalog/sizes.mjs';

const columns = ['translationId', 'languageCode', 'languageName', 'languageNameInEnglish', 'shortTitle', 'title',
  'OTbooks', 'NTbooks', 'textDirection', 'downloadable', 'Redistributable', 'Copyright', 'licence_Licence_Type',
  'licence_Licence_Version'];
const line = (fields) => fields.map((field) => `"${field.replaceAll('"', '""')}"`).join(',');
const list = (...records) => `\uFEFF${[columns, ...records].map(line).join('\r\n')}\r\n`;
const record = (id, language, more = {}) => columns.map((name) => ({
  translationId: id, languageCode: 'xyz', languageName: language, languageNameInEnglish: language,
  shortTitle: `${id} NT`, title: `Title of ${id}`, OTbooks: '0.0', NTbooks: '27.0', textDirection: 'ltr',
  downloadable: 'True', Redistributable: 'True', Copyright: 'public domain', licence_Licence_Type: 'Public Domain',
  licence_Licence_Version: '', ...more,
}[name]));

test('catalogue rows come from the library\'s list in the reader\'s key order', () => {
  const records = parseCsv(list(
    record('zul', 'Zulu', { OTbooks: '39.0', NTbooks: '27.0', licence_Licence_Type: 'by-sa', licence_Licence_Version: '4.0',
      Copyright: 'Copyright © 2020 "Bible", Inc.\nSouth Africa' }),
    record('hidden', 'Aari', { downloadable: 'False' }),
    record('heb', 'Hebrew', { textDirection: 'rtl', languageName: 'עברית', OTbooks: '2.0' }),
    record('kud', '\'Ik', { Redistributable: 'False', licence_Licence_Type: 'Unknown', Copyright: 'Copyright © 2008 X' }),
    record('abc', 'Abc', { OTbooks: '0.0', NTbooks: '1.0', licence_Licence_Type: '', Copyright: 'Copyright © 1990 Y' }),
    record('abc2', 'Abc', { licence_Licence_Type: '' }),
  ));
  const sizes = { zul: 3, heb: 2, kud: 1, abc: 4, abc2: 5 };
  const rows = catalogRows(records, (r) => sizes[r.translationId]);
  const keys = 'id,lang,language,native,name,title,holds,size,copyright,license';
  for (const row of rows) assert.equal(Object.keys(row).join(), row.dir ? keys.replace('size,', 'size,dir,') : keys);
  const cases = [
    ['a part of the New Testament, sharing allowed but no licence named', 'abc',
      { holds: 'part', license: 'Redistribution allowed', copyright: 'Copyright © 1990 Y' }],
    ['same language keeps the list\'s order; public domain from the copyright line', 'abc2',
      { holds: 'new', license: 'Public Domain', copyright: 'Public domain', size: 5 }],
    ['right to left, with the language\'s own name; a few Old Testament books', 'heb',
      { dir: 'rtl', native: 'עברית', holds: 'part' }],
    ['a leading quote mark is passed over in the order', 'kud', { language: '\'Ik', license: 'Redistribution not allowed' }],
    ['a whole Bible under Creative Commons; quotes and a line break in a quoted field', 'zul',
      { holds: 'all', license: 'CC BY-SA 4.0', copyright: 'Copyright © 2020 "Bible", Inc. South Africa', name: 'zul NT',
        title: 'Title of zul', lang: 'xyz' }],
  ];
  assert.deepEqual(rows.map((row) => row.id), cases.map(([, id]) => id));
  for (const [what, id, expected] of cases) {
    const row = rows.find((r) => r.id === id);
    assert.deepEqual(Object.fromEntries(Object.keys(expected).map((key) => [key, row[key]])), expected, what);
  }
});

test('the Bibles listed first are whole Bibles of the catalogue, one for each language chosen', async () => {
  const catalog = JSON.parse(await readFile(new URL('../../src/bibles/catalog.json', import.meta.url), 'utf8'));
  const rows = catalog.first.map((id) => catalog.bibles.find((row) => row.id === id));
  assert.deepEqual(rows.filter((row) => row?.holds !== 'all'), [], 'not whole Bibles of the catalogue');
  // The Telugu Old Version is not in the library's list (data/catalog/README.md).
  assert.deepEqual(rows.map((row) => row.language), ['Telugu', 'Tamil', 'Kannada', 'Hindi', 'Malayalam', 'Marathi', 'Bengali',
    'Kiswahili', 'Luganda', 'chiShona', 'Spanish', 'Portuguese', 'French', 'English']);
});

test('real zip sizes are asked of the library with HEAD; failures are named, not sized', async () => {
  const answers = {
    '/Scriptures/big_usfm.zip': [200, { 'content-length': '2074754' }],
    '/Scriptures/gone_usfm.zip': [404, {}],
  };
  const methods = new Set();
  const server = createServer((request, response) => {
    methods.add(request.method);
    if (request.url === '/Scriptures/cut_usfm.zip') return request.socket.destroy();
    const [status, headers] = answers[request.url] ?? [500, {}];
    response.writeHead(status, headers).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const { sizes, missing } = await serverSizes(['big', 'gone', 'cut'], `http://127.0.0.1:${server.address().port}`, 2);
    assert.deepEqual([...sizes], [['big', 2074754]]);
    assert.deepEqual(missing.map((text) => text.split(' ')[0]).sort(), ['cut', 'gone']);
    assert.ok(missing.includes('gone (404)'));
    assert.deepEqual([...methods], ['HEAD']);
  } finally {
    server.close();
  }
});
