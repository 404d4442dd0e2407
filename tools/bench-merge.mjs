// Prints how long merging a backup of N notes and N / 10 studies takes (median of some
// rounds), into a store that already holds half of them, changed earlier; and how long a
// notes file of N notes that another program changed takes to merge with the reader's own
// (two copies, one note in a hundred changed and one in a thousand added on each side).
//   node tools/bench-merge.mjs [rounds]
import '../tests/support/fake-host.mjs';

const { notes, studies, addBackup } = await import('../src/js/store.js');
const { mergeRecords } = await import('../src/js/merge.js');

const rounds = Number(process.argv[2] ?? 5);
// Each note at a place of its own: verse i / 150 + 1 of chapter i % 150 + 1 of the Psalms.
const note = (i, updated) => {
  const verse = String(Math.floor(i / 150) + 1);
  return { id: `note-${i}`, updated, book: 'PSA', chapter: 1 + (i % 150), from: verse, to: verse, text: `Note ${i}` };
};
const study = (i, updated) => ({ id: `study-${i}`, updated, title: `Study ${i}`, by: '', about: '',
  steps: [{ title: '', passages: [], text: '', question: '' }] });

for (const count of [10_000, 30_000, 100_000]) {
  const made = (kind, n, updated) => Array.from({ length: n }, (_, i) => kind(i, updated));
  const backup = { notes: made(note, count, '2025-01-01T00:00:00.000Z'), studies: made(study, count / 10, '2025-01-01T00:00:00.000Z'),
    answers: {}, colors: [] };
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    notes.list = made(note, count / 2, '2024-01-01T00:00:00.000Z');
    studies.list = made(study, count / 20, '2024-01-01T00:00:00.000Z');
    const start = performance.now();
    addBackup(backup);
    times.push(performance.now() - start);
  }
  const median = times.sort((a, b) => a - b)[Math.floor(rounds / 2)];
  console.log(`${count.toLocaleString('en')} notes, ${(count / 10).toLocaleString('en')} studies: ${median.toFixed(0)} ms`);
}

const median = (time) => {
  const times = Array.from({ length: rounds }, time).sort((a, b) => a - b);
  return times[Math.floor(rounds / 2)];
};
for (const count of [10_000, 30_000, 100_000]) {
  const base = Array.from({ length: count }, (_, i) => note(i, '2025-01-01T00:00:00.000Z'));
  const side = (changed, added) => [
    ...base.map((kept, i) => (i % 100 === changed ? { ...kept, updated: '2025-02-01T00:00:00.000Z', text: 'changed' } : kept)),
    ...Array.from({ length: count / 1000 }, (_, i) => note(count + added + 2 * i, '2025-02-01T00:00:00.000Z')),
  ];
  // Each copy parsed from its own text, as the page has them.
  const [mine, theirs] = [side(1, 0), side(2, 1)].map((list) => JSON.parse(JSON.stringify(list)));
  const time = median(() => {
    const start = performance.now();
    mergeRecords(mine, theirs, {});
    return performance.now() - start;
  });
  console.log(`two copies, ${count.toLocaleString('en')} notes: ${time.toFixed(0)} ms`);
}
