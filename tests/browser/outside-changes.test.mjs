// A store file that another program changed (a sync tool, a second reader on the same
// drive): the host refuses the reader's write and hands over what is on disk, and the page
// merges that with its own version over the one it last read or wrote.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const says = (page) => page.$eval('#say', (line) => [line.textContent, line.classList.contains('error')]);

// Makes the reader's own change with `change` (source of a function of the store module);
// its first write of `name` finds `theirs` on disk instead, as the host would report it.
// Answers the file's text in the end.
function changeAgainst(page, name, theirs, change) {
  return inPage(page, async (m, [file, outside, source]) => {
    const { host } = await import('/js/host.js');
    const write = host.write;
    let refused = false;
    host.write = async (written, text) => {
      if (written !== file || refused) return write(written, text);
      refused = true;
      if (outside === null) await host.remove(file);
      else await write(file, outside);
      return { outside };
    };
    new Function('store', `(${source})(store)`)(m.store);
    await m.store.drain();
    host.write = write;
    return host.read(file);
  }, [name, theirs, change.toString()]);
}

const note = (id, updated, fields = {}) => ({ id, updated, book: 'GEN', chapter: 1, from: '1', to: '1', text: id, ...fields });
const at = (n) => `2026-01-0${n}T00:00:00.000Z`;
const verse = (from) => ({ from, to: from });

test('notes merge by id: one side\'s change, the later of two, deletions, and one note made twice for the same words', async () => {
  const base = [note('a', at(1), verse('1')), note('b', at(1), verse('2')), note('c', at(1), verse('3')),
    note('d', at(1), verse('4')), note('e', at(1), verse('5')), note('tie', at(1), verse('6'))];
  const mine = [note('a', at(3), { ...verse('1'), text: 'a mine later' }), base[1], note('d', at(1), verse('4')),
    note('e', at(2), { ...verse('5'), text: 'e mine' }), note('tie', at(2), { ...verse('6'), text: 'tie mine' }),
    note('f', at(2), { ...verse('7'), text: 'f mine new' }), note('p1', at(2), { ...verse('9'), color: 'blue' })];
  const theirs = [note('a', at(2), { ...verse('1'), text: 'a theirs' }), note('b', at(2), { ...verse('2'), text: 'b theirs' }),
    note('c', at(2), { ...verse('3'), text: 'c theirs' }), note('tie', at(2), { ...verse('6'), text: 'tie theirs' }),
    note('g', at(2), { ...verse('8'), text: 'g theirs new' }), note('p2', at(4), { ...verse('9'), color: 'green' })];
  const page = await preview.open({ files: { 'notes.json': JSON.stringify(base) } });
  const merged = JSON.parse(await changeAgainst(page, 'notes.json', JSON.stringify(theirs), `(store) => {
    store.notes.list = ${JSON.stringify(mine)};
    store.notes.write();
  }`));
  assert.deepEqual(merged.map((kept) => [kept.id, kept.color ?? kept.text]), [
    ['a', 'a mine later'], // changed on both sides: the later one
    ['b', 'b theirs'], // changed on their side only
    // d: deleted on their side, unchanged on mine
    ['e', 'e mine'], // deleted on their side after mine changed it
    ['tie', 'tie mine'], // changed on both at the same time: the reader's own
    ['f', 'f mine new'],
    ['p2', 'green'], // the same verse highlighted on both: the later
    ['c', 'c theirs'], // deleted on mine, changed on theirs after the base
    ['g', 'g theirs new'],
  ]);
  // The merged notes are what the page shows and holds.
  assert.deepEqual(await inPage(page, (m) => m.store.notes.list.map((kept) => kept.id)), merged.map((kept) => kept.id));
  await closeChecked(page);
});

test('settings merge key by key, the reader\'s own where both changed one, and the page takes on the look', async () => {
  const page = await preview.open({ settings: { size: 19, theme: 'light', font: 'serif', lines: false } });
  const merged = JSON.parse(await changeAgainst(page, 'settings.json',
    JSON.stringify({ size: 28, theme: 'dark', font: 'serif', lines: true, later: 1 }),
    '(store) => store.settings.save({ size: 24, font: \'sans\' })'));
  assert.deepEqual([merged.size, merged.theme, merged.font, merged.lines, merged.later], [24, 'dark', 'sans', true, 1]);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('settings')).theme), 'dark');
  await closeChecked(page);
});

test('studies merge by id and their answers step by step; a deleted study takes its answers along', async () => {
  const study = (id, updated, title) => ({ id, updated, title, by: '', about: '', steps: [{ title: 'One', passages: [], text: '', question: '' }] });
  const base = { list: [study('s-one', at(1), 'One'), study('s-two', at(1), 'Two')],
    answers: { 's-one': { at: 1, steps: { 0: { text: 'first' } } }, 's-two': { at: 0, steps: { 0: { text: 'two' } } } } };
  const theirs = { list: [study('s-one', at(2), 'One, theirs'), study('s-new', at(2), 'New')],
    answers: { 's-one': { at: 1, steps: { 0: { text: 'first, theirs' }, 2: { done: true }, 3: { text: 'theirs' } } } } };
  const page = await preview.open({ files: { 'studies.json': JSON.stringify(base) } });
  const merged = JSON.parse(await changeAgainst(page, 'studies.json', JSON.stringify(theirs), `(store) => {
    store.studies.saveAnswer('s-one', { at: 2, steps: { 0: { text: 'first' }, 1: { text: 'mine' }, 3: { text: 'mine too' } } });
  }`));
  assert.deepEqual(merged.list.map((kept) => kept.title), ['One, theirs', 'New']); // s-two deleted on their side
  assert.deepEqual(merged.answers, {
    's-one': { at: 2, steps: { 0: { text: 'first, theirs' }, 1: { text: 'mine' }, 3: { text: 'mine too' }, 2: { done: true } } },
  });
  await closeChecked(page);
});

test('a damaged file from outside is said and never written over; the reader\'s changes wait until it is sound again', async () => {
  const page = await preview.open({ files: { 'notes.json': JSON.stringify([note('a', at(1))]) } });
  const damaged = '[{"id":"b","upd';
  const written = await changeAgainst(page, 'notes.json', damaged, `(store) => {
    store.notes.save({ book: 'GEN', chapter: 1, from: '2', to: '2' }, { color: 'blue' });
  }`);
  assert.equal(written, damaged);
  assert.deepEqual(await says(page), ['notes.json is damaged and could not be opened.', true]);
  const after = await inPage(page, async (m) => {
    const { host } = await import('/js/host.js');
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '3', to: '3' }, { color: 'green' });
    await m.store.drain();
    const still = await host.read('notes.json');
    await host.write('notes.json', JSON.stringify([{ id: 'b', updated: '2026-01-05T00:00:00.000Z', title: 'theirs', text: 'b' }]));
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '4', to: '4' }, { saved: true });
    await m.store.drain();
    return { still, ids: JSON.parse(await host.read('notes.json')).map((kept) => kept.title ?? kept.from) };
  });
  assert.equal(after.still, damaged);
  // Note a, unchanged here, was deleted in the version that came in.
  assert.deepEqual(after.ids, ['2', '3', '4', 'theirs']);
  await closeChecked(page);
});

test('a damaged file put back as it was takes the reader\'s waiting changes again', async () => {
  const sound = JSON.stringify([note('a', at(1))]);
  const page = await preview.open({ files: { 'notes.json': sound } });
  await changeAgainst(page, 'notes.json', '[{"id":"b","upd', `(store) => {
    store.notes.save({ book: 'GEN', chapter: 1, from: '2', to: '2' }, { color: 'blue' });
  }`);
  const kept = await inPage(page, async (m, text) => {
    const { host } = await import('/js/host.js');
    await host.write('notes.json', text); // exactly what the reader last read
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '3', to: '3' }, { color: 'green' });
    await m.store.drain();
    return JSON.parse(await host.read('notes.json')).map((one) => one.from);
  }, sound);
  assert.deepEqual(kept, ['1', '2', '3']);
  await closeChecked(page);
});

test('a file removed from outside is written again with the reader\'s own notes', async () => {
  const page = await preview.open({ files: { 'notes.json': JSON.stringify([note('a', at(1))]) } });
  const merged = JSON.parse(await changeAgainst(page, 'notes.json', null, `(store) => {
    store.notes.save({ book: 'GEN', chapter: 1, from: '2', to: '2' }, { color: 'blue' });
  }`));
  assert.deepEqual(merged.map((kept) => kept.from), ['1', '2']);
  await closeChecked(page);
});
