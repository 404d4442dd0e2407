// Copies of the store files that other programs bring (a sync tool replacing a file with an
// older copy, a conflict copy beside it, a file half-written): nothing the reader made is lost.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { files, calls, settle, reset, changedOutside } from '../support/fake-host.mjs';

const { notes, studies, settings, trouble, loadStore } = await import('../../src/js/store.js');

const said = [];
const damaged = [];
Object.assign(trouble, { say: (text) => said.push(text), damaged: (error) => damaged.push(error.message), report: (error) => said.push(String(error)) });
const texts = (name) => JSON.parse(files.get(name) ?? '[]').map((note) => note.text);
const verse = (from) => ({ book: 'GEN', chapter: 1, from, to: from });
const outside = async (name, text) => {
  if (text === null) files.delete(name);
  else files.set(name, text);
  changedOutside(name);
  await settle();
};

beforeEach(async () => {
  await settle();
  reset();
  said.length = 0;
  damaged.length = 0;
  await loadStore();
});

test('an older copy put over the reader\'s own write keeps the reader\'s note and brings in the other\'s', async () => {
  const theirs = { id: 'from-laptop', updated: '2027-01-01T09:00:00.000Z', book: 'GEN', chapter: 1, from: '2', to: '2', text: 'laptop' };
  notes.save(verse('1'), { text: 'mine' });
  await settle();
  await outside('notes.json', JSON.stringify([theirs])); // the laptop's copy, which never saw "mine"
  assert.deepEqual(notes.list.map((note) => note.text), ['laptop', 'mine']);
  assert.deepEqual(texts('notes.json'), ['laptop', 'mine']);
});

test('a deletion travels as a record: an older copy that still holds the note does not bring it back', async () => {
  const kept = notes.save(verse('1'), { text: 'kept' });
  const gone = notes.save(verse('2'), { text: 'gone' });
  await settle();
  const before = files.get('notes.json');
  notes.remove(gone.id);
  await settle();
  assert.deepEqual(Object.keys(JSON.parse(files.get('deleted.json')).notes), [gone.id]);
  await outside('notes.json', before);
  assert.deepEqual(notes.list.map((note) => note.id), [kept.id]);
  assert.deepEqual(texts('notes.json'), ['kept']);
  // and a deletion made elsewhere reaches this reader's notes
  await outside('deleted.json', JSON.stringify({ notes: { [kept.id]: '2099-01-01T00:00:00.000Z' }, studies: {} }));
  assert.deepEqual(texts('notes.json'), []);
});

test('once the copies agree nothing is written again', async () => {
  notes.save(verse('1'), { text: 'one' });
  notes.save(verse('2'), { text: 'two' });
  await settle();
  const [one, two] = JSON.parse(files.get('notes.json'));
  // the other reader edited the first note, which then goes last
  await outside('notes.json', JSON.stringify([two, { ...one, text: 'one, edited', updated: '2099-01-01T00:00:00.000Z' }]));
  const writes = calls.length;
  changedOutside('notes.json');
  await settle();
  assert.deepEqual(texts('notes.json'), ['two', 'one, edited']);
  assert.equal(calls.filter(([command]) => command === 'write_file').length,
    calls.slice(0, writes).filter(([command]) => command === 'write_file').length);
});

test('a conflict copy is merged in and removed once the file holds it; a damaged one is left and named', async () => {
  notes.save(verse('1'), { text: 'mine' });
  await settle();
  const copy = 'notes.sync-conflict-20270104-101500-ABCDEFG.json';
  const broken = 'studies (conflicted copy 2027-01-04).json';
  files.set(copy, JSON.stringify([{ id: 'other', updated: '2027-01-01T00:00:00.000Z', text: 'from the copy' }]));
  files.set(broken, '{"list":[');
  await outside(copy, files.get(copy));
  await outside(broken, files.get(broken));
  assert.deepEqual(texts('notes.json'), ['from the copy', 'mine']);
  assert.equal(files.has(copy), false);
  assert.equal(files.has(broken), true);
  assert.deepEqual(said, [`${broken}, a copy a sync tool left beside studies.json, is damaged, so it was left as it is.`]);
});

test('a file caught half-written is read again, not called damaged', async () => {
  notes.save(verse('1'), { text: 'mine' });
  await settle();
  const whole = JSON.stringify([{ id: 'other', updated: '2027-01-01T00:00:00.000Z', text: 'theirs' }]);
  files.set('notes.json', whole.slice(0, 20));
  changedOutside('notes.json');
  setTimeout(() => files.set('notes.json', whole), 100);
  await settle();
  assert.deepEqual(damaged, []);
  assert.deepEqual(texts('notes.json'), ['theirs', 'mine']);
});

test('a store file that is not UTF-8 is damaged: said so, never written over, and the changes wait until it is sound', async () => {
  // Latin-1 bytes, which would parse if the page read them with replacement characters.
  const latin1 = Uint8Array.from('[{"id":"other","updated":"2027-01-01T00:00:00.000Z","text":"caf\u00e9"}]', (char) => char.charCodeAt(0));
  const routes = [
    ['changed from outside', () => changedOutside('notes.json')],
    ['found by a write', () => notes.save(verse('3'), { text: 'refused' })],
  ];
  for (const [route, find] of routes) {
    await settle();
    reset();
    said.length = 0;
    damaged.length = 0;
    await loadStore();
    notes.save(verse('1'), { text: 'mine' });
    await settle();
    files.set('notes.json', latin1);
    find();
    await settle();
    notes.save(verse('2'), { text: 'waits' });
    await settle();
    assert.deepEqual([...new Set(damaged)], ['notes.json is damaged and could not be opened.'], route);
    assert.deepEqual(said, [], route);
    assert.equal(files.get('notes.json'), latin1, route);
    await outside('notes.json', '[]');
    assert.deepEqual(texts('notes.json').sort(), route === 'found by a write' ? ['mine', 'refused', 'waits'] : ['mine', 'waits'], route);
  }
});

test('settings merge key by key by when each was set; answers step by step', async () => {
  settings.save({ theme: 'dark' });
  const study = studies.save({ title: 'Grace', by: '', about: '', steps: [{ title: '', passages: [], text: '', question: '' }] });
  studies.saveAnswer(study.id, { steps: { 0: { text: 'mine' } } });
  await settle();
  const later = '2099-01-01T00:00:00.000Z';
  await outside('settings.json', JSON.stringify({ theme: 'light', size: 28, changed: { size: later, theme: '2000-01-01T00:00:00.000Z' } }));
  assert.deepEqual([settings.theme, settings.size], ['dark', 28]);
  const theirs = JSON.parse(files.get('studies.json'));
  theirs.answers[study.id].steps = { 0: { text: 'theirs, later', updated: later }, 1: { text: 'step two', updated: later } };
  await outside('studies.json', JSON.stringify(theirs));
  assert.deepEqual(Object.values(studies.answer(study.id).steps).map((entry) => entry.text), ['theirs, later', 'step two']);
});
