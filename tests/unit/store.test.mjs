import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { files, calls, failing, writing, settle, reset } from '../support/fake-host.mjs';

const { settings, notes, studies, trouble, loadStore } = await import('../../src/js/store.js');
const { BOOK_CODES } = await import('../../src/js/books.js');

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

test('changes are written one file at a time, and a change joins its file\'s write that has not begun', async () => {
  settings.save({ size: 21 });
  notes.save({ book: 'JHN', chapter: 3, from: '16', to: '16' }, { color: 'blue' });
  const study = studies.save({ title: 'Grace', by: '', about: '', steps: [{ title: '', passages: [], text: '', question: '' }] });
  settings.save({ size: 24 });
  studies.saveAnswer(study.id, { at: 1 });
  await settle();
  assert.deepEqual(writes(), ['settings.json', 'notes.json', 'studies.json']);
  assert.equal(writing.most, 1);
  assert.equal(written('settings.json').size, 24);
  assert.deepEqual(written('studies.json').answers, { [study.id]: { at: 1, steps: {}, updated: written('studies.json').answers[study.id].updated } });
  assert.equal(JSON.parse(localStorage.getItem('settings')).size, 24);
  assert.deepEqual(Object.keys(written('settings.json')),
    ['colors', 'main', 'second', 'compare', 'notes', 'footnotes', 'updates', 'size', 'font', 'theme', 'lines', 'at', 'changed']);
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
  assert.deepEqual(Object.keys(written('settings.json')).slice(-3), ['at', 'future', 'changed']);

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

test('the sorted list kept across changes is the one sorting the list afresh gives', () => {
  const places = [['GEN', 1, '1'], ['GEN', 1, '2'], ['GEN', 2, '1'], ['PSA', 119, '1'], ['REV', 22, '21'], [null]];
  // Free notes first, then Bible order; a stable sort keeps notes of one place in list order.
  const order = (note) => (note.book ? [BOOK_CODES.indexOf(note.book), note.chapter, parseInt(note.from, 10)] : [-1, 0, 0]);
  const sortedAfresh = () => [...notes.list].sort((a, b) => {
    const [x, y] = [order(a), order(b)];
    return x[0] - y[0] || x[1] - y[1] || x[2] - y[2];
  });
  notes.sorted();
  for (let i = 0; i < 60; i += 1) {
    const [book, chapter, from] = places[(i * 7) % places.length];
    const place = book ? { book, chapter, from, to: from } : {};
    const change = [{ text: `note ${i}` }, { color: 'blue' }, { saved: true }, { text: '', color: null, saved: false }][i % 4];
    if (book) notes.save(place, change);
    else notes.save({}, { title: `free ${i}` });
    assert.deepEqual(notes.sorted(), sortedAfresh(), `after change ${i}`);
  }
});

test('notes of a book or verse no reading order knows are still sorted, none lost', () => {
  const at = (book, from) => ({ id: `${book} ${from}`, updated: '2026-01-01T00:00:00.000Z', book, chapter: 1, from, to: from, saved: true });
  notes.list = [at('REV', '2'), at('TOB', '1'), at('GEN', '99999999999999'), at('GEN', '1')];
  const ids = notes.sorted().map((note) => note.id);
  assert.deepEqual([...ids].sort(), notes.list.map((note) => note.id).sort());
  assert.deepEqual(ids.filter((id) => !id.includes('9999')), ['TOB 1', 'GEN 1', 'REV 2']);
});

test('settings.json holds the record\'s keys in their order, then the others, number-like ones too', async () => {
  files.set('settings.json', '{"7":"x","main":"kjv","zeta":1,"3":[2]}');
  await loadStore();
  settings.save({ size: 17, gone: undefined });
  await settle();
  // then when each key was last set, so that copies made on two computers merge key by key
  const text = /^\{"colors":\[\],"main":"kjv","second":"kjv","compare":true,"notes":true,"footnotes":true,"updates":true,"size":17,"font":"serif","theme":"auto","lines":false,"at":\{"book":"GEN","chapter":1\},"3":\[2\],"7":"x","zeta":1,"changed":\{"size":"\d{4}-\d\d-\d\dT[\d:.]{12}Z"\}\}$/;
  assert.match(files.get('settings.json'), text);
  assert.equal(localStorage.getItem('settings'), files.get('settings.json'));
});

test('stored keys that would replace the settings\' own operation or prototype are passed over', async () => {
  files.set('settings.json', '{"save":1,"__proto__":{"theme":"dark"},"main":"kjv"}');
  await loadStore();
  assert.equal(settings.main, 'kjv');
  assert.equal(Object.getPrototypeOf(settings), Object.prototype);
  settings.save({ size: 17 });
  await settle();
  assert.equal(written('settings.json').size, 17);
  assert.deepEqual(Object.keys(written('settings.json')).filter((key) => key === 'save' || key === '__proto__'), []);
});

const time = '2024-05-01T10:00:00.000Z';
const note = (fields) => ({ id: 'n-1', updated: time, ...fields });
const verseNote = (fields) => note({ book: 'GEN', chapter: 1, from: '1', to: '1', ...fields });
const step = (fields) => ({ title: '', passages: [], text: '', question: '', ...fields });
const study = (fields) => ({ id: 's-1', updated: time, title: 'T', by: '', about: '', steps: [step()], ...fields });

test('an own file of the wrong shape is damaged, and the load changes nothing', async () => {
  notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { text: 'kept' });
  settings.save({ size: 28 });
  await settle();
  const damaged = [
    ['settings.json', '[]'], ['settings.json', 'null'], ['settings.json', '5'], ['settings.json', '{"at":null}'],
    ['settings.json', { at: { book: 'GEN' } }], ['settings.json', { at: { book: 'GEN', chapter: 0 } }],
    ['settings.json', { at: { book: 'GEN', chapter: '2' } }], ['settings.json', { at: { book: 3, chapter: 1 } }],
    ['notes.json', '{}'], ['notes.json', '42'], ['notes.json', '"x"'], ['notes.json', '[1,"x",null]'],
    ['notes.json', [note({ text: 5 })]], ['notes.json', [{ updated: time, text: 'no id' }]], ['notes.json', [{ id: 'n-1', text: 'no time' }]],
    ['notes.json', [verseNote({ to: undefined, saved: true })]], ['notes.json', [verseNote({ chapter: '1', saved: true })]],
    ['notes.json', [verseNote({ words: 'In', color: 'blue' })]], ['notes.json', [verseNote({ words: { bible: 'kjv', quote: 'In' }, color: 'blue' })]],
    ['notes.json', [verseNote({ saved: 'yes' })]], ['notes.json', [verseNote({ color: 3 })]],
    ['studies.json', '[]'], ['studies.json', '"x"'], ['studies.json', { list: {} }], ['studies.json', { answers: [] }],
    ['studies.json', { list: [null] }], ['studies.json', { list: [study({ id: undefined })] }], ['studies.json', { list: [study({ steps: 'x' })] }],
    ['studies.json', { list: [study({ title: 1 })] }], ['studies.json', { list: [study({ steps: [step({ passages: [{ book: 'GEN' }] })] })] }],
    ['studies.json', { answers: { 's-1': { at: '1' } } }], ['studies.json', { answers: { 's-1': { steps: { 0: 'x' } } } }],
    // Latin-1 bytes, not UTF-8, though they would parse with replacement characters.
    ['settings.json', Uint8Array.from('{"theme":"caf\u00e9"}', (char) => char.charCodeAt(0))],
    ['notes.json', Uint8Array.from('[{"id":"n-1","updated":"x","text":"\u00e9"}]', (char) => char.charCodeAt(0))],
  ];
  for (const [name, content] of damaged) {
    files.clear();
    const text = typeof content === 'string' || content instanceof Uint8Array ? content : JSON.stringify(content);
    files.set(name, text);
    await assert.rejects(loadStore(), { message: `${name} is damaged and could not be opened.` }, text);
    assert.equal(settings.size, 28, text);
    assert.deepEqual(notes.list.map((kept) => kept.text), ['kept'], text);
  }
});

test('own files as the reader writes them still open, with keys the page does not know', async () => {
  const accepted = [
    ['settings.json', {}], ['settings.json', { at: { book: 'XYZ', chapter: 3 }, colors: 5, main: 7, later: [1] }],
    ['notes.json', []],
    ['notes.json', [note({ title: 'Free', text: 'x' }), verseNote({ id: 'n-2', to: '3', color: '#a1b2c3', saved: true, later: 1 }),
      verseNote({ id: 'n-3', words: { bible: 'kjv', start: 0, end: 2, quote: 'In' }, text: 'w' })]],
    ['notes.json', [verseNote({ color: 'crimson' })]], // an unknown colour is not painted, the note is kept
    ['studies.json', {}], ['studies.json', { list: [] }],
    ['studies.json', { list: [study({ steps: [step({ passages: [{ book: 'DAN', chapter: 8 }, { book: 'DAN', chapter: 8, from: '14', to: '14' }] })] })],
      answers: { 's-1': { at: 1, steps: { 0: { text: 'a', done: true } } }, 'other': {} } }],
  ];
  for (const [name, content] of accepted) {
    files.clear();
    files.set(name, JSON.stringify(content));
    await loadStore();
    if (name === 'settings.json') for (const [key, value] of Object.entries(content)) assert.deepEqual(settings[key], value, key);
    if (name === 'notes.json') assert.deepEqual(notes.list, content);
    if (name === 'studies.json') assert.deepEqual({ list: studies.list, answers: studies.answers }, { list: [], answers: {}, ...content });
  }
  files.set('studies.json', JSON.stringify({ list: [], answers: {}, get: 1, write: 2 }));
  await loadStore();
  assert.equal(typeof studies.get, 'function'); // a stray key of the file leaves the operations alone
  assert.equal(typeof studies.write, 'function');
});

test('a settings mirror in Web Storage of the wrong shape is passed over like one that does not parse', async () => {
  for (const mirror of ['[]', '{"at":null}', '"dark"', '{"at":{"book":"GEN"}}']) {
    reset();
    localStorage.setItem('settings', mirror);
    await loadStore();
    assert.deepEqual(settings.at, { book: 'GEN', chapter: 1 }, mirror);
  }
});
