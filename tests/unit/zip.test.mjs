import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { crc32, deflateRawSync } from 'node:zlib';
import { readZip } from '../../src/js/zip.js';
import { deflatedZeros, makeZip, zerosCrc } from '../support/zip.mjs';

const DAMAGED = 'That zip file is damaged or incomplete. Download it again.';
const TOO_LARGE = 'That zip file is too large to be a Bible text.';
const LOCKED = 'That zip file is locked with a password.';
const OTHER_METHOD = 'That zip file uses a kind of compression the reader cannot open.';
const LIMIT = 83886080;
const all = () => true;
const one = (name, data = '\\id MAT', more = {}) => makeZip([{ name, data, ...more }]);

// 66 books declaring 4,000,000 bytes each, the first 20 truly so; the 21st cannot be inflated,
// so refusing it only before unpacking gives the too-large message, and the others are never read.
const bookText = (i) => `book ${i + 1}`.padEnd(4000000);
const books = makeZip(Array.from({ length: 66 }, (_, i) => ({
  name: `${String(i + 1).padStart(2, '0')}.usfm`,
  size: 4000000,
  ...(i === 20 ? { data: Buffer.from([0xff, 0xff, 0xff]) } : { data: i < 20 ? bookText(i) : `book ${i + 1}` }),
})));
const halfLimit = (name) => ({ name, data: deflatedZeros(40), size: LIMIT / 2, crc: zerosCrc(40) });
const firstTwenty = (name) => Number.parseInt(name, 10) <= 20;

test('readZip hands back the wanted texts in directory order, or one of its messages', async () => {
  const cases = [
    ['an end record followed by a comment', makeZip([{ name: 'a.usfm', data: 'text' }], { comment: 'x'.repeat(300) }),
      all, [['a.usfm', 'text']]],
    ['21 wanted entries of 4,000,000 declared bytes', books, all, TOO_LARGE],
    ['20 wanted of the same 66', books, firstTwenty,
      Array.from({ length: 20 }, (_, i) => [`${String(i + 1).padStart(2, '0')}.usfm`, bookText(i)])],
    ['declared sizes summing to the limit exactly', makeZip([halfLimit('a'), halfLimit('b')]), all,
      [['a', '\0'.repeat(LIMIT / 2)], ['b', '\0'.repeat(LIMIT / 2)]]],
    ['declared sizes one byte over the limit',
      makeZip([halfLimit('a'), { name: 'b', data: 'b', size: LIMIT / 2 + 1 }]), all, TOO_LARGE],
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
    ['a zip64 archive', makeZip([{ name: 'a.usfm', data: 'first' }, { name: 'b.usfm', data: 'second', method: 0 }], { zip64: true }),
      all, [['a.usfm', 'first'], ['b.usfm', 'second']]],
    ['unwanted entries of other methods or locked', makeZip([{ name: 'x.bin', data: Buffer.from('BZh9'), method: 12, flags: 1 },
      { name: 'a.usfm', data: 'kept' }]), (name) => name.endsWith('.usfm'), [['a.usfm', 'kept']]],
    ['a stored entry whose bytes changed', one('a.usfm', 'Ward', { method: 0, crc: crc32('Word') }), all, DAMAGED],
    ['an entry shorter than its declared size', one('a.usfm', 'Word', { size: 5 }), all, DAMAGED],
    ['a deflated entry whose CRC-32 differs', one('a.usfm', 'Word', { crc: crc32('Ward') }), all, DAMAGED],
    ['a bzip2 entry', one('a.usfm', Buffer.from('BZh91AY&SY'), { method: 12, size: 4, crc: crc32('Word') }), all, OTHER_METHOD],
    ['an LZMA entry', one('a.usfm', Buffer.from([9, 20, 5, 0, 0x5d, 0, 0, 0x10, 0]), { method: 14, size: 4 }), all, OTHER_METHOD],
    ['an encrypted entry', one('a.usfm', 'Word', { flags: 1 }), all, LOCKED],
    ['junk deflate data', one('a.usfm', Buffer.from([0xff, 0xff]), { size: 4, crc: crc32('Word') }), all, DAMAGED],
    ['deflate data cut short', one('a.usfm', deflateRawSync('Word '.repeat(1000)).subarray(0, 20),
      { size: 5000, crc: crc32('Word '.repeat(1000)) }), all, DAMAGED],
    ['a directory entry without its signature', makeZip([{ name: 'a', data: 'a' }], { directoryAt: 0 }), all, DAMAGED],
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

test('data that does not inflate fails the whole read with the damaged-file message, not the decompressor\'s', async () => {
  const zip = makeZip([{ name: 'a', data: 'fine' }, { name: 'b', data: Buffer.from([0xff, 0xff]) }]);
  await assert.rejects(readZip(zip, all), { message: DAMAGED });
});

// Zips made by the zip programs found here, with what the reader says of each.
test('zips made by real zip programs', async (t) => {
  const has = (program) => {
    try {
      execFileSync('sh', ['-c', `command -v ${program}`], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  };
  const folder = mkdtempSync(path.join(tmpdir(), 'zips-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const text = `\\id JHN\n\\c 1\n\\v 1 In the beginning was the Word. ${'And the Word was with God. '.repeat(40)}`;
  writeFileSync(path.join(folder, 'a.usfm'), text);
  writeFileSync(path.join(folder, 'b.usfm'), '\\id 1JN\n\\c 1\n\\v 1 That which was from the beginning');
  const made = (program, args, zip) => {
    execFileSync(program, args, { cwd: folder, stdio: 'ignore' });
    return readFileSync(path.join(folder, zip));
  };
  // the stored text with its first "Word" made "Ward"
  const changed = (zip) => {
    const at = zip.indexOf('Word');
    zip[at + 1] = 'a'.charCodeAt(0);
    return zip;
  };
  const cases = [
    ['zip', 'a stored entry whose bytes changed', () => changed(made('zip', ['-q', '-0', 's.zip', 'a.usfm'], 's.zip')), DAMAGED],
    ['zip', 'a deflated entry with a byte changed', () => {
      const zip = made('zip', ['-q', 'd.zip', 'a.usfm'], 'd.zip');
      zip[30 + zip.readUInt16LE(26) + zip.readUInt16LE(28) + 10] ^= 0x55;
      return zip;
    }, DAMAGED],
    ['zip', 'a bzip2 entry', () => made('zip', ['-q', '-Z', 'bzip2', 'b.zip', 'a.usfm'], 'b.zip'), OTHER_METHOD],
    ['zip', 'a zip64 archive', () => made('zip', ['-q', '-fz', 'z.zip', 'a.usfm', 'b.usfm'], 'z.zip'),
      [['a.usfm', text], ['b.usfm', '\\id 1JN\n\\c 1\n\\v 1 That which was from the beginning']]],
    ['zip', 'an encrypted entry', () => made('zip', ['-q', '-e', '-P', 'secret', 'e.zip', 'a.usfm'], 'e.zip'), LOCKED],
    ['7z', 'an LZMA entry', () => made('7z', ['a', '-tzip', '-mm=LZMA', 'l.zip', 'a.usfm'], 'l.zip'), OTHER_METHOD],
    ['bsdtar', 'a zip of bsdtar', () => made('bsdtar', ['-a', '-cf', 't.zip', 'a.usfm'], 't.zip'), [['a.usfm', text]]],
  ];
  for (const [program, what, zip, expected] of cases) {
    if (!has(program)) {
      t.diagnostic(`${what}: ${program} is not installed here`);
      continue;
    }
    if (typeof expected === 'string') await assert.rejects(readZip(zip(), all), { message: expected }, what);
    else assert.deepEqual([...(await readZip(zip(), all))], expected, what);
  }
});

test('a zip damaged anywhere gives one of the reader\'s messages or its texts unchanged', async () => {
  const zip = makeZip([{ name: 'a.usfm', data: 'In the beginning was the Word' }, { name: 'b.usfm', data: 'Amen', method: 0 }]);
  const texts = ['In the beginning was the Word', 'Amen'];
  const messages = [DAMAGED, TOO_LARGE, LOCKED, OTHER_METHOD];
  for (let at = 0; at < zip.length; at += 1) {
    for (const damage of [(bytes) => { bytes[at] ^= 0xff; return bytes; }, (bytes) => bytes.subarray(0, at)]) {
      const damaged = damage(Buffer.from(zip));
      try {
        assert.deepEqual([...(await readZip(damaged, all)).values()], texts, `byte ${at}`);
      } catch (error) {
        assert.ok(messages.includes(error.message), `byte ${at}: ${error.message}`);
      }
    }
  }
});

test('the bytes actually unpacked are held to the limit, across entries', async () => {
  const cases = [
    // the first two true to their sizes, the last declaring 1 KiB
    ['40 MiB and 40 MiB reach the limit exactly', [[40, 0, 40 << 20], [40, 0, 40 << 20]], [40 << 20, 40 << 20]],
    ['one byte more is refused', [[40, 0, 40 << 20], [40, 1, 1024]], TOO_LARGE],
  ];
  for (const [what, sizes, expected] of cases) {
    const zip = makeZip(sizes.map(([mib, extra, size], i) => ({ name: `${i}`, data: deflatedZeros(mib, extra), size,
      crc: zerosCrc(mib, extra) })));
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
