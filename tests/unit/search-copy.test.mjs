// The search worker's compact copies: every verse item given back as it was, and searches over
// copies finding the same totals, books, hits and marked parts as over the verse items.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { search, verses, comparedForm } from '../../src/js/search.js';
import { pack, unpacked, compactCopy, transfer, itemOf, foldedTexts, foldedBuffers, cutTexts, joinedTexts, unpackedAll, searchCopies } from '../../src/js/search-copy.js';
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
  const copies = all.map((bible) => compactCopy(bible));
  const kinds = [
    { text: 'faith' }, { text: 'son of man', match: 'phrase' }, { text: 'faith chikhulup*', match: 'any' },
    { text: 'lord god', whole: true }, { text: 'Lord', whole: true, capitals: true }, { text: '\\w*ness\\b', match: 'pattern' },
    { text: 'ashre' }, { text: 'אשרי' },
  ];
  for (const [n, request] of [...kinds, ...requests].map((asked) => ({ match: 'words', whole: false, capitals: false, ...asked })).entries()) {
    const area = ['all', 'old', 'new', 'ROM'][n % 4];
    const page = { from: n % 3 ? 0 : 150, size: 100 };
    const compared = copies.map((copy) => {
      const made = foldedTexts(unpackedAll(copy.text), request);
      const folded = structuredClone(made, { transfer: foldedBuffers(made) });
      return { texts: cutTexts(folded), plain: folded.plain };
    });
    const expected = search([...verses(all, area, isNew)], { ...request, area }, page);
    assert.deepEqual(searchCopies(copies, compared, { ...request, area }, page, isNew), expected, `${JSON.stringify(request)} in ${area}`);
  }
});

test('compared texts folded in parts and joined are those folded whole', async () => {
  const [, kjv] = await bibles();
  const texts = ['אַ֥שְֽׁרֵי', ...unpackedAll(compactCopy(kjv).text).slice(0, 500), 'é', '', 'God’s', 'הָאִ֗ישׁ'];
  for (const request of [{ match: 'words', capitals: false }, { match: 'pattern', capitals: false }]) {
    const whole = foldedTexts(texts, request);
    for (const cuts of [[texts.length], [0, texts.length], [1, 250, texts.length], [2, 502, texts.length - 1, texts.length]]) {
      const parts = cuts.map((to, k) => foldedTexts(texts.slice(k ? cuts[k - 1] : 0, to), request));
      assert.deepEqual(joinedTexts(parts), whole, `${request.match} cut at ${cuts}`);
      assert.deepEqual(cutTexts(joinedTexts(parts)), texts.map(comparedForm(request)));
    }
  }
});
