import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

const strongs = JSON.parse(await readFile(new URL('../../src/bibles/strongs.json', import.meta.url), 'utf8'));

test("Strong's dictionaries hold every used number of both", () => {
  assert.equal(strongs.format, 1);
  assert.equal(Object.keys(strongs.H).length, 8674);
  assert.equal(Object.keys(strongs.G).length, 5523);
  // numbers the Greek dictionary marks "Not Used" have no entry
  assert.equal(strongs.G['2717'], undefined);
  assert.equal(strongs.G['3203'], undefined);
});

test('H7225 is "beginning", with its word, transliteration and a see list', () => {
  assert.deepEqual(strongs.H['7225'], {
    w: 'ראשׁית',
    t: "rê'shîyth",
    p: "ray-sheeth'",
    d: 'From the same as H7218; the first, in place, time, order or rank (specifically a firstfruit): ' +
      '- beginning, chief (-est), first (-fruits, part, time), principal thing.',
    see: ['H7218'],
  });
});

test('G26 is agape, love', () => {
  assert.deepEqual(strongs.G['26'], {
    w: 'ἀγάπη',
    t: 'agápē',
    p: "ag-ah'-pay",
    d: 'from G25; love, i.e. affection or benevolence; specially (plural) a love-feast:—(feast of) charity(-ably), dear, love.',
    see: ['G25'],
  });
});

test("the Hebrew's forms are listed in order and its commas kept, and no value keeps markup", () => {
  assert.equal(strongs.H['26'].w, 'אביגיל, אביגל');
  assert.equal(strongs.H['26'].t, "'ăbîygayil, 'ăbîygal");
  assert.equal(strongs.H['26'].p, "ab-ee-gah'yil, ab-ee-gal'");
  assert.equal(strongs.H['2200'].t, 'zᵉ‛iq');
  const values = [...Object.values(strongs.H), ...Object.values(strongs.G)].flatMap((entry) => Object.values(entry).flat());
  assert.equal(values.filter((value) => /[<>{}]|&\w+;/.test(value)).length, 0);
});
