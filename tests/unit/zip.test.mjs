import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readZip } from '../../src/js/zip.js';
import { deflatedZeros, makeZip } from '../support/zip.mjs';

const DAMAGED = 'That zip file is damaged or incomplete. Download it again.';
const TOO_LARGE = 'That zip file is too large to be a Bible text.';
const LIMIT = 83886080;
const all = () => true;
const one = (name, data = '\\id MAT', more = {}) => makeZip([{ name, data, ...more }]);

// 66 books declaring 4,000,000 bytes each; the 21st cannot be inflated, so refusing it only
// before unpacking gives the too-large message.
const books = makeZip(Array.from({ length: 66 }, (_, i) => ({
  name: `${String(i + 1).padStart(2, '0')}.usfm`,
  size: 4000000,
  ...(i === 20 ? { data: Buffer.from([0xff, 0xff, 0xff]) } : { data: `book ${i + 1}` }),
})));
const firstTwenty = (name) => Number.parseInt(name, 10) <= 20;

test('readZip hands back the wanted texts in directory order, or one of its two messages', async () => {
  const cases = [
    ['an end record followed by a comment', makeZip([{ name: 'a.usfm', data: 'text' }], { comment: 'x'.repeat(300) }),
      all, [['a.usfm', 'text']]],
    ['21 wanted entries of 4,000,000 declared bytes', books, all, TOO_LARGE],
    ['20 wanted of the same 66', books, firstTwenty,
      Array.from({ length: 20 }, (_, i) => [`${String(i + 1).padStart(2, '0')}.usfm`, `book ${i + 1}`])],
    ['declared sizes summing to the limit exactly',
      makeZip([{ name: 'a', data: 'a', size: LIMIT / 2 }, { name: 'b', data: 'b', size: LIMIT / 2 }]), all,
      [['a', 'a'], ['b', 'b']]],
    ['declared sizes one byte over the limit',
      makeZip([{ name: 'a', data: 'a', size: LIMIT / 2 }, { name: 'b', data: 'b', size: LIMIT / 2 + 1 }]), all, TOO_LARGE],
    ['a stored entry', one('s.sfm', '\\v 1 Stored as it is', { method: 0 }), all, [['s.sfm', '\\v 1 Stored as it is']]],
    ['a name twice keeps the second text at the first place',
      makeZip([{ name: 'a', data: 'first' }, { name: 'b', data: 'middle' }, { name: 'a', data: 'second' }]), all,
      [['a', 'second'], ['b', 'middle']]],
    ['a leading byte-order mark', one('bom.usfm', '\uFEFF\\id JHN'), all, [['bom.usfm', '\\id JHN']]],
    ['bytes that are not UTF-8', one('bad.usfm', Buffer.from([0x61, 0xff, 0x62]), { method: 0 }), all,
      [['bad.usfm', 'a\uFFFDb']]],
    ['unwanted entries are not read', makeZip([{ name: 'copr.htm', data: 'x', local: 1e6, size: 2 ** 32 - 1 },
      { name: 'a.usfm', data: 'kept' }]), (name) => name.endsWith('.usfm'), [['a.usfm', 'kept']]],
    ['a file of 10 bytes', Buffer.alloc(10), all, DAMAGED],
    ['no end record', Buffer.alloc(200, 1), all, DAMAGED],
    ['a directory past the end', makeZip([{ name: 'a', data: 'a' }], { directoryAt: 1e6 }), all, DAMAGED],
    ['more entries than the directory holds', makeZip([{ name: 'a', data: 'a' }], { count: 5 }), all, DAMAGED],
    ['a local header past the end', one('a', 'a', { local: 1e6 }), all, DAMAGED],
    ['data running past the end', one('a', 'a', { packed: 1e6 }), all, DAMAGED],
  ];
  for (const [what, zip, wanted, expected] of cases) {
    if (typeof expected === 'string') {
      await assert.rejects(readZip(zip, wanted), { message: expected }, what);
    } else {
      const texts = await readZip(new Uint8Array(zip).buffer, wanted);
      assert.ok(texts instanceof Map, what);
      assert.deepEqual([...texts], expected, what);
    }
  }
});

test('data that does not inflate fails the whole read with the decompressor\'s own message', async () => {
  const zip = makeZip([{ name: 'a', data: 'fine' }, { name: 'b', data: Buffer.from([0xff, 0xff]) }]);
  await assert.rejects(readZip(zip, all), (error) => ![DAMAGED, TOO_LARGE].includes(error.message));
});

test('the bytes actually unpacked are held to the limit, across entries', async () => {
  const cases = [
    ['40 MiB and 40 MiB reach the limit exactly', [[40, 0], [40, 0]], [40 << 20, 40 << 20]],
    ['one byte more is refused', [[40, 0], [40, 1]], TOO_LARGE],
  ];
  for (const [what, sizes, expected] of cases) {
    const zip = makeZip(sizes.map(([mib, extra], i) => ({ name: `${i}`, data: deflatedZeros(mib, extra), size: 1024 })));
    if (typeof expected === 'string') await assert.rejects(readZip(zip, all), { message: expected }, what);
    else assert.deepEqual([...(await readZip(zip, all)).values()].map((text) => text.length), expected, what);
  }
});

test('a zip bomb declaring 1 KiB is stopped soon after the limit', async () => {
  const inflated = 2048 * 2 ** 20;
  const zip = makeZip([{ name: 'bomb.usfm', data: deflatedZeros(2048), size: 1024 }]);
  const before = process.memoryUsage().rss;
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 1);
  try {
    await assert.rejects(readZip(zip, all), { message: TOO_LARGE });
  } finally {
    clearInterval(sampler);
  }
  peak = Math.max(peak, process.memoryUsage().rss);
assert.ok(peak - before < inflated / 8, `memory grew by ${Math.round((peak - before) / 2 ** 20)} MiB`);
});
