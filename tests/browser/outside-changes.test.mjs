// A store file that another program changed (a sync tool, a second reader on the same
// drive): the host refuses the reader's write and hands over what is on disk, and the page
// merges that copy with its own, with no need of the version both came from.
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

test('notes merge by id: the later of two, nothing lost for being missing from a copy, a recorded deletion, equal times settled alike', async () => {
  const base = [note('a', at(1), verse('1')), note('b', at(1), verse('2')), note('d', at(1), verse('4'))];
  const mine = [note('a', at(3), { ...verse('1'), text: 'a mine later' }), base[1], base[2],
    note('e', at(2), { ...verse('5'), text: 'e mine' }), note('tie', at(2), { ...verse('6'), text: 'tie mine' }),
    note('p1', at(2), { ...verse('9'), color: 'blue' })];
  const theirs = [note('a', at(2), { ...verse('1'), text: 'a theirs' }), note('b', at(2), { ...verse('2'), text: 'b theirs' }),
    note('c', at(2), { ...verse('3'), text: 'c theirs' }), note('tie', at(2), { ...verse('6'), text: 'tie theirs' }),
    note('h', at(2), { ...verse('8'), text: 'h, deleted here' }), note('p2', at(4), { ...verse('9'), color: 'green' })];
  const page = await preview.open({ files: { 'notes.json': JSON.stringify(base) } });
  const merged = JSON.parse(await changeAgainst(page, 'notes.json', JSON.stringify(theirs), `(store) => {
    store.notes.list = ${JSON.stringify(mine)};
    store.notes.remove('h');
  }`));
  assert.deepEqual(merged.map((kept) => [kept.id, kept.color ?? kept.text]), [
    ['d', 'd'], // only in the reader's copy: kept
    ['b', 'b theirs'], // changed later on their side
    ['c', 'c theirs'], // only in theirs
    ['e', 'e mine'],
    ['p1', 'blue'], // the same verse highlighted on both: two notes, neither lost
    ['tie', 'tie theirs'], // equal times: the larger text, as the other side chooses too
    ['a', 'a mine later'],
    ['p2', 'green'],
  ]); // h: deleted here after its last change
  // The merged notes are what the page shows and holds.
  assert.deepEqual(await inPage(page, (m) => m.store.notes.list.map((kept) => kept.id)), merged.map((kept) => kept.id));
  await closeChecked(page);
});

test('settings merge key by key, each from the copy that set it later, and the page takes on the look', async () => {
  const page = await preview.open({ settings: { size: 19, theme: 'light', font: 'serif', lines: false } });
  const merged = JSON.parse(await changeAgainst(page, 'settings.json',
    JSON.stringify({ size: 28, theme: 'dark', font: 'serif', lines: true, later: 1, changed: { size: at(1), theme: at(1), lines: at(1) } }),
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
  const theirs = { list: [study('s-one', at(2), 'One, theirs'), study('s-two', at(1), 'Two'), study('s-new', at(2), 'New')],
    answers: { 's-one': { at: 1, steps: { 0: { text: 'first, theirs', updated: at(2) }, 2: { done: true, updated: at(2) }, 3: { text: 'theirs', updated: at(2) } } } } };
  const page = await preview.open({ files: { 'studies.json': JSON.stringify(base) } });
  const merged = JSON.parse(await changeAgainst(page, 'studies.json', JSON.stringify(theirs), `(store) => {
    store.studies.saveAnswer('s-one', { at: 2, steps: { 0: { text: 'first' }, 1: { text: 'mine' }, 3: { text: 'mine too' } } });
    store.studies.remove('s-two');
  }`));
  assert.deepEqual(merged.list.map((kept) => kept.title), ['New', 'One, theirs']);
  const answer = merged.answers['s-one'];
  assert.deepEqual(Object.keys(merged.answers), ['s-one']);
  assert.equal(answer.at, 2); // moved on here, later
  assert.deepEqual(Object.entries(answer.steps).map(([step, entry]) => [step, entry.text ?? entry.done]),
    [['0', 'first, theirs'], ['1', 'mine'], ['2', true], ['3', 'mine too']]);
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
  // Note a, missing from the version that came in, is not taken for deleted.
  assert.deepEqual(after.ids, ['1', 'theirs', '2', '3', '4']);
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
