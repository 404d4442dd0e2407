// The search worker's compact copies: every verse item given back as it was, and searches over
// copies finding the same totals, books, hits and marked parts as over the verse items.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { search, verses } from '../../src/js/search.js';
import { pack, unpacked, compactCopy, transfer, itemOf, foldedTexts, searchCopies } from '../../src/js/search-copy.js';
import { requests } from '../support/search-sameness.mjs';

const isNew = (code) => ['JHN', 'ROM'].includes(code);
const small = {
  id: 'small',
  books: [
    { code: 'GEN', name: 'Genesis', chapters: [[{ n: '1', t: 'In the *beginning* God' }, { n: '3-4', t: 'And God said, Let there be light' }], null, [{ n: '7a', t: 'God’s sabbath\nday' }]] },
    { code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'In the beginning was the Word' }]] },
    { code: 'ROM', name: 'Romans', chapters: [[{ n: '10000', t: 'faith cometh by hearing' }, { n: '2', t: 'Chikhulupiriro chimadza' }]] },
    { code: 'PSA', name: 'Tehillim', chapters: [[{ n: '1', t: 'אַ֥שְֽׁרֵי הָאִ֗ישׁ 𝔊 ' }, { n: '2', t: '' }]] },
  ],
};
const bibles = async () => [small, ...await Promise.all(['kjv', 'nya'].map(async (id) => JSON.parse(await readFile(`src/bibles/${id}.json`, 'utf8'))))];

test('packed strings come back as they went in, in every script', () => {
  const strings = ['', 'plain', 'God’s', 'אַ֥שְֽׁרֵי', '𝔊 and é', ''];
  const packed = pack(strings);
  assert.deepEqual(strings.map((_, i) => unpacked(packed, i)), strings);
});

test('a copy, handed over as a worker hands it, gives back every verse item', async () => {
  for (const bible of await bibles()) {
    const made = compactCopy(bible);
    const copy = structuredClone(made, { transfer: transfer(made) });
    const items = [...verses([bible], 'all', isNew)];
    assert.equal(copy.length, items.length);
    items.forEach((item, i) => assert.deepEqual(itemOf(copy, i), item, `${bible.id} ${i}`));
  }
});

test('searches of every kind over copies find what the matcher finds in the verse items', async () => {
  const all = await bibles();
  const copies = all.map(compactCopy);
  const kinds = [
    { text: 'faith' }, { text: 'son of man', match: 'phrase' }, { text: 'faith chikhulup*', match: 'any' },
    { text: 'lord god', whole: true }, { text: 'Lord', whole: true, capitals: true }, { text: '\\w*ness\\b', match: 'pattern' },
    { text: 'ashre' }, { text: 'אשרי' },
  ];
  for (const [n, request] of [...kinds, ...requests].map((asked) => ({ match: 'words', whole: false, capitals: false, ...asked })).entries()) {
    const area = ['all', 'old', 'new', 'ROM'][n % 4];
    const page = { from: n % 3 ? 0 : 150, size: 100 };
    const compared = copies.map((copy) => {
      const { texts, plain } = foldedTexts(copy.text, request);
      return { texts: Array.from(texts.ends, (_, i) => unpacked(texts, i)), plain };
    });
    const expected = search([...verses(all, area, isNew)], { ...request, area }, page);
    assert.deepEqual(searchCopies(copies, compared, { ...request, area }, page, isNew), expected, `${JSON.stringify(request)} in ${area}`);
  }
});
