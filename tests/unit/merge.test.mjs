// The merges of copies of the store files: whatever order copies meet in, the result is the
// same text, and merging a copy in twice changes nothing. Copies are made at random from a
// fixed seed, from a few ids and times, so that they collide often.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeRecords, mergeDeletions, mergeAnswers, mergeSettings } from '../../src/js/merge.js';

function random(seed) {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) % 2 ** 32;
    return state / 2 ** 32;
  };
}
const next = random(20270104);
const pick = (list) => list[Math.floor(next() * list.length)];
const some = (make, most = 5) => Array.from({ length: Math.floor(next() * (most + 1)) }, make);
const times = ['2027-01-01T10:00:00.000Z', '2027-01-01T10:00:00.001Z', '2027-01-02T08:30:00.000Z', ''];
const ids = ['n1', 'n2', 'n3', 'n4'];

const note = () => ({ id: pick(ids), updated: pick(times.slice(0, 3)), book: 'GEN', chapter: 1, from: pick(['1', '2']), to: '2',
  ...pick([{ color: 'pink' }, { text: pick(['Light', 'Dark']) }, { saved: true }]) });
const deletions = () => ({ notes: Object.fromEntries(some(() => [pick(ids), pick(times.slice(0, 3))], 2)) });
const answers = () => Object.fromEntries(some(() => [pick(['s1', 's2']), {
  at: pick([0, 1, 2]), updated: pick(times),
  steps: Object.fromEntries(some(() => [pick(['0', '1', '10']), { text: pick(['', 'Yes', 'No']), done: next() < 0.5, updated: pick(times) }], 3)),
}], 2));
const settings = () => {
  const copy = { changed: {} };
  for (const key of some(() => pick(['theme', 'size', 'at', 'future']), 4)) {
    copy[key] = pick([1, 2, 'dark', { book: 'GEN', chapter: 2 }]);
    const time = pick(times);
    if (time) copy.changed[key] = time;
  }
  return copy;
};

// Each merge as a function of two copies.
const merges = {
  notes: [() => ({ list: some(note), deleted: deletions() }), (a, b) => {
    const deleted = mergeDeletions(a.deleted, b.deleted);
    return { list: mergeRecords(a.list, b.list, deleted.notes), deleted };
  }],
  answers: [answers, mergeAnswers],
  settings: [settings, (a, b) => mergeSettings(a, b, ['theme', 'size', 'at'])],
};

for (const [name, [make, merge]] of Object.entries(merges)) {
  test(`the merge of ${name} is commutative, associative and idempotent`, () => {
    const same = (x, y, what) => assert.equal(JSON.stringify(x), JSON.stringify(y), what);
    for (let round = 0; round < 400; round += 1) {
      const [a, b, c] = [make(), make(), make()];
      same(merge(a, b), merge(b, a), 'a with b, b with a');
      same(merge(merge(a, b), c), merge(a, merge(b, c)), '(a b) c, a (b c)');
      same(merge(merge(a, b), b), merge(a, b), 'b twice');
      const merged = merge(a, b);
      same(merge(merged, merged), merged, 'a merged copy with itself');
    }
  });
}

test('an item is gone only where a deletion at or after its last change says so', () => {
  const a = [{ id: 'n1', updated: '2027-01-01T10:00:00.000Z', text: 'old' }, { id: 'n2', updated: '2027-01-01T10:00:00.000Z', saved: true }];
  const b = [{ id: 'n1', updated: '2027-01-03T10:00:00.000Z', text: 'edited after the deletion' }];
  const deleted = { n1: '2027-01-02T10:00:00.000Z', n2: '2027-01-01T10:00:00.000Z' };
  assert.deepEqual(mergeRecords(a, b, deleted), [b[0]]);
  assert.deepEqual(mergeRecords(a, [], {}), a, 'missing from a copy is not deleted');
});

test('settings take each key from the copy that set it later', () => {
  const laptop = { theme: 'dark', size: 19, changed: { theme: '2027-01-02T00:00:00.000Z' } };
  const desktop = { theme: 'light', size: 24, changed: { size: '2027-01-03T00:00:00.000Z', theme: '2027-01-01T00:00:00.000Z' } };
  assert.deepEqual(mergeSettings(laptop, desktop, ['theme', 'size']),
    { theme: 'dark', size: 24, changed: { size: '2027-01-03T00:00:00.000Z', theme: '2027-01-02T00:00:00.000Z' } });
});
