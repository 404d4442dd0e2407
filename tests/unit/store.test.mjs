import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { files, calls, failing, writing, settle, reset } from '../support/fake-host.mjs';

const { settings, notes, studies, trouble, loadStore, cleanNote, cleanStudy } = await import('../../src/js/store.js');

const written = (name) => JSON.parse(files.get(name));
const writes = () => calls.filter(([command]) => command === 'write_file').map(([, args]) => args.name);
const reported = [];
trouble.report = (error) => reported.push(error);

beforeEach(async () => {
  await settle(); // the last test's writes land before the files are cleared
  reset();
  reported.length = 0;
  await loadStore();
});

test('changes to the three files are written one at a time in the order they were made', async () => {
  settings.save({ size: 21 });
  notes.save({ book: 'JHN', chapter: 3, from: '16', to: '16' }, { color: 'blue' });
  const study = studies.save({ title: 'Grace', by: '', about: '', steps: [{ title: '', passages: [], text: '', question: '' }] });
  settings.save({ size: 24 });
  studies.saveAnswer(study.id, { at: 1 });
  await settle();
  assert.deepEqual(writes(), ['settings.json', 'notes.json', 'studies.json', 'settings.json', 'studies.json']);
  assert.equal(writing.most, 1);
  assert.equal(written('settings.json').size, 24);
  assert.deepEqual(written('studies.json').answers, { [study.id]: { at: 1, steps: {} } });
  assert.equal(JSON.parse(localStorage.getItem('settings')).size, 24);
  assert.deepEqual(Object.keys(written('settings.json')),
    ['colors', 'main', 'second', 'compare', 'notes', 'updates', 'size', 'font', 'theme', 'lines', 'at']);
});

test('a failed write is reported and the next one still runs', async () => {
  failing.add('notes.json');
  notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { saved: true });
  settings.save({ theme: 'dark' });
  await settle();
  assert.deepEqual(reported, ['No space left on device (os error 28)']);
  assert.equal(written('settings.json').theme, 'dark');
  assert.equal(notes.list.length, 1); // the change stays in memory
});

test('loading takes what the files hold and keeps keys it does not know', async () => {
  files.set('settings.json', JSON.stringify({ main: 'kjv', future: { x: 1 } }));
  files.set('studies.json', JSON.stringify({ list: [], answers: {} }));
  assert.equal(await loadStore(), false);
  assert.equal(settings.main, 'kjv');
  assert.equal(settings.size, 19);
  settings.save({ size: 17 });
  await settle();
  assert.deepEqual(written('settings.json').future, { x: 1 });
  assert.deepEqual(Object.keys(written('settings.json')).slice(-2), ['at', 'future']);

  reset();
  localStorage.setItem('settings', JSON.stringify({ theme: 'sepia' }));
  assert.equal(await loadStore(), true);
  assert.equal(settings.theme, 'sepia');
});

test('a damaged file fails the load and changes nothing in memory', async () => {
  notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { text: 'kept' });
  settings.save({ size: 28 });
  await settle();
  files.set('studies.json', '{"list": [');
  await assert.rejects(loadStore(), { message: 'studies.json is damaged and could not be opened.' });
  files.set('settings.json', 'nonsense');
  await assert.rejects(loadStore(), { message: 'settings.json is damaged and could not be opened.' });
  assert.equal(settings.size, 28);
  assert.equal(notes.list[0].text, 'kept');
});

test('verse marks of the first version become notes when there is no notes file', async () => {
  localStorage.setItem('marks', JSON.stringify({
    'DAN.8.14': { color: 'Yellow', saved: true, note: 'cleansed' },
    'JHN.3.16': { color: 'crimson' }, // no colour, nothing else: dropped
    'XYZ.1.1': { saved: true }, // no such book
    'GEN.0.1': { saved: true }, // no such chapter
    'PSA.23': { saved: true }, // no verse
  }));
  await loadStore();
  assert.equal(notes.list.length, 1);
  const [note] = notes.list;
  assert.deepEqual({ ...note, id: undefined, updated: undefined },
    { id: undefined, updated: undefined, book: 'DAN', chapter: 8, from: '14', to: '14', text: 'cleansed', color: 'yellow', saved: true });
  assert.match(note.id, /^[0-9a-f-]{36}$/);
});

test('saving notes creates, merges and removes them', () => {
  const verse = { book: 'ROM', chapter: 8, from: '28', to: '28' };
  const first = notes.save(verse, { color: 'green' });
  const merged = notes.save(verse, { text: 'all things' });
  assert.equal(merged.id, first.id);
  assert.deepEqual({ color: merged.color, text: merged.text }, { color: 'green', text: 'all things' });
  const words = notes.save({ ...verse, words: { bible: 'kjv', start: 4, end: 9, quote: 'know' } }, { color: 'pink' });
  assert.notEqual(words.id, first.id); // some words of a verse are a place of their own
  assert.equal(notes.list.length, 2);
  const gone = notes.save(verse, { color: null, text: '' });
  assert.equal(gone.id, first.id);
  assert.equal('color' in gone || 'text' in gone, false);
  assert.deepEqual(notes.list.map((note) => note.id), [words.id]);
  const free = notes.save({}, { title: 'Prayer list' });
  assert.deepEqual(notes.save({ id: free.id }, { text: 'Mary' }).title, 'Prayer list');
  assert.equal(notes.list.length, 2);
});

test('sorted lists free notes first, then by book, chapter and first verse, ties in list order', () => {
  const at = (book, chapter, from) => ({ book, chapter, from, to: from });
  notes.save(at('REV', 1, '3'), { saved: true });
  notes.save(at('GEN', 2, '10'), { text: 'a' });
  notes.save({}, { title: 'free one' });
  notes.save(at('GEN', 2, '9'), { saved: true });
  notes.save(at('GEN', 2, '10-12'), { text: 'b' });
  notes.save({}, { title: 'free two' });
  notes.save(at('GEN', 1, '31'), { saved: true });
  assert.deepEqual(notes.sorted().map((n) => n.title ?? `${n.book} ${n.chapter}:${n.from}`),
    ['free one', 'free two', 'GEN 1:31', 'GEN 2:9', 'GEN 2:10', 'GEN 2:10-12', 'REV 1:3']);
});

test('notes from elsewhere are cleaned field by field', () => {
  const cases = [
    [{ id: 'abc', book: 'GEN', chapter: 1, from: '1', saved: true }, (n) => n.id !== 'abc' && n.to === '1'],
    [{ id: 'kept-id', book: 'GEN', chapter: '151', from: 7, to: '', saved: true }, (n) => n.id === 'kept-id' && n.chapter === 151 && n.from === '7' && n.to === '7'],
    [{ book: 'GEN', chapter: 152, from: '1', saved: true }, null],
    [{ book: 'GEN', chapter: 0, from: '1', saved: true }, null],
    [{ book: 'GEN', chapter: 1, from: 'x', saved: true }, null],
    [{ book: 'GEN', chapter: 1, from: '1', saved: 'yes' }, null],
    [{ title: 'T'.repeat(300), chapter: 5 }, (n) => n.title.length === 200 && !('chapter' in n)],
    [{ text: 'a', words: { bible: 'kjv', start: 'x', end: '5', quote: 'q' }, book: 'GEN', chapter: 1, from: '1' },
      (n) => n.words.start === 0 && n.words.end === 5],
    [{ updated: '', text: 'a' }, (n) => n.updated.length === 24],
    ['not a note', null],
  ];
  for (const [raw, check] of cases) {
    const note = cleanNote(raw);
    if (check === null) assert.equal(note, null, JSON.stringify(raw));
    else assert.ok(check(note), `${JSON.stringify(raw)} gave ${JSON.stringify(note)}`);
  }
});

test('studies from elsewhere are cleaned or refused', () => {
  const study = cleanStudy({
    title: ' Sanctuary ', about: 'a'.repeat(20001),
    steps: [{ title: 'One', passages: [{ book: 'DAN', chapter: 8, from: '14' }, { book: 'DAN', chapter: 8 },
      { book: 'DAN', chapter: 8, from: 'end' }, { book: 'XYZ', chapter: 1 }, { book: 'LEV', chapter: 0 }] },
    { passages: [{ book: 'NUM', chapter: 152 }] }],
  });
  assert.match(study.id, /^[0-9a-f-]{36}$/);
  assert.equal(study.about.length, 20000);
  assert.deepEqual(study.steps[0].passages,
    [{ book: 'DAN', chapter: 8, from: '14', to: '14' }, { book: 'DAN', chapter: 8 }, { book: 'DAN', chapter: 8 }]);
  assert.deepEqual(study.steps[1], { title: '', passages: [], text: '', question: '' });
  for (const bad of [{ title: '   ', steps: [{}] }, { title: 'No steps', steps: [] }, null, 'text'])
    assert.throws(() => cleanStudy(bad), { message: 'That file does not contain a Bible study.' });
});
