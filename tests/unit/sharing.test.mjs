import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { files, settle, reset } from '../support/fake-host.mjs';

const { settings, notes, studies, loadStore, studyFile, backupFile, openShared, addBackup } = await import('../../src/js/store.js');

const written = (name) => JSON.parse(files.get(name));
const T1 = '2025-01-01T10:00:00.000Z';
const T2 = '2025-02-01T10:00:00.000Z';
const verse = { book: 'DAN', chapter: 8, from: '14', to: '14' };
const step = (title) => ({ title, passages: [], text: '', question: '' });
const study = (id, updated, title = 'Ruth') => ({ id, updated, title, by: '', about: '', steps: [step('One')] });
const backupText = (content) => JSON.stringify({ type: 'bible-notes-backup', format: 1, made: T1, ...content });

// Loads the reader's own files, as the store would find them.
async function own({ notes: list = [], colors = [], studies: kept = [], answers = {} } = {}) {
  await settle(); // writes still queued from before land first
  reset();
  files.set('settings.json', JSON.stringify({ colors }));
  files.set('notes.json', JSON.stringify(list));
  files.set('studies.json', JSON.stringify({ list: kept, answers }));
  await loadStore();
}

beforeEach(settle);

test('a backup is merged so that the copy changed last wins', async () => {
  const cases = [
    {
      name: 'the same place with another id and a later time replaces the note where it stood',
      own: { notes: [{ id: 'mine-1', updated: T1, ...verse, text: 'mine' }, { id: 'mine-2', updated: T1, book: 'GEN', chapter: 1, from: '1', to: '1', saved: true }] },
      backup: { notes: [{ id: 'theirs', updated: T2, ...verse, text: 'theirs' }] },
      counts: { notes: 1, studies: 0 },
      then: () => assert.deepEqual(notes.list.map((n) => [n.id, n.text]), [['theirs', 'theirs'], ['mine-2', undefined]]),
    },
    {
      name: 'the same place with another id and an equal time keeps the reader\'s own',
      own: { notes: [{ id: 'mine-1', updated: T2, ...verse, text: 'mine' }] },
      backup: { notes: [{ id: 'theirs', updated: T2, ...verse, text: 'theirs' }] },
      counts: { notes: 0, studies: 0 },
      then: () => assert.deepEqual(notes.list.map((n) => n.text), ['mine']),
    },
    {
      name: 'two free notes are never at the same place; notes with the same id are',
      own: { notes: [{ id: 'free-1', updated: T1, title: 'A' }] },
      backup: { notes: [{ id: 'free-2', updated: T1, title: 'B' }, { id: 'free-1', updated: T2, title: 'A2' }] },
      counts: { notes: 2, studies: 0 },
      then: () => assert.deepEqual(notes.list.map((n) => n.title), ['A2', 'B']),
    },
    {
      name: 'studies match by id only, the later one winning; new ones are added',
      own: { studies: [study('study-a', T2, 'Mine'), study('study-b', T1, 'Old')] },
      backup: { studies: { list: [study('study-a', T1, 'Older'), study('study-b', T2, 'Newer'), study('study-c', T1, 'New')], answers: {} } },
      counts: { notes: 0, studies: 2 },
      then: () => assert.deepEqual(studies.list.map((s) => s.title), ['Mine', 'Newer', 'New']),
    },
    {
      name: 'answers keep the reader\'s own place and own written or finished steps',
      own: {
        studies: [study('study-a', T1)],
        answers: { 'study-a': { at: 2, steps: { 0: { text: 'mine' }, 1: { text: '' }, 3: { done: true } } }, 'study-b': { at: 0, steps: {} } },
      },
      backup: {
        studies: {
          list: [],
          answers: {
            'study-a': { at: 1, steps: { 0: { text: 'theirs', done: true }, 1: { text: 'kept', done: 'yes' } } },
            'study-b': { at: 'x', steps: { 0: { text: 5, done: true } } },
            __proto__x: { at: 1 }, // no study has such an id
          },
        },
      },
      counts: { notes: 0, studies: 0 },
      then: () => assert.deepEqual(studies.answers, {
        'study-a': { at: 2, steps: { 0: { text: 'mine' }, 1: { text: 'kept', done: false }, 3: { done: true } } },
        'study-b': { at: 0, steps: { 0: { text: '', done: true } } },
      }),
    },
    {
      name: 'two custom colours of a backup go before the first two of four current ones',
      own: { colors: ['#111111', '#222222', '#333333', '#444444'] },
      backup: { colors: ['#aaaaaa', 'yellow', '#BBBBBB', 'nonsense'] },
      counts: { notes: 0, studies: 0 },
      then: () => assert.deepEqual(written('settings.json').colors, ['#aaaaaa', '#bbbbbb', '#111111', '#222222']),
    },
    {
      name: 'custom colours of the backup\'s notes come after its list; an unchanged list is not saved again',
      own: { colors: ['#111111'] },
      backup: { colors: ['#111111'], notes: [{ id: 'note-1', updated: T1, ...verse, color: 'pink' }] },
      counts: { notes: 1, studies: 0 },
      then: () => assert.equal(files.has('settings.json'), false),
    },
    {
      name: 'broken notes and studies are dropped one by one and the rest comes in',
      own: {},
      backup: {
        notes: ['text', null, { id: 'note-0', updated: T1 }, { id: 'note-1', updated: T1, book: 'XYZ', chapter: 1, from: '1', text: 'a' },
          { id: 'note-2', updated: T1, book: 'DAN', chapter: 8, text: 'no verse' }, { id: 'note-3', updated: T1, ...verse, saved: true }],
        studies: { list: [{ title: ' ', steps: [step('x')] }, { title: 'No steps', steps: [] }, 7, study('good-one', T1)], answers: [] },
        bibles: [{ id: 'added-chichewa-1922', name: 'Buku Lopatulika' }, 'junk'],
      },
      counts: { notes: 1, studies: 1 },
      then: (opened) => {
        assert.deepEqual(notes.list.map((n) => n.id), ['note-3']);
        assert.deepEqual(studies.list.map((s) => s.id), ['good-one']);
        assert.deepEqual(opened.bibles, [{ id: 'added-chichewa-1922', name: 'Buku Lopatulika' }, { id: '', name: '' }]);
      },
    },
  ];
  for (const { name, own: mine, backup, counts, then } of cases) {
    await own(mine);
    files.delete('settings.json');
    const opened = openShared(backupText(backup));
    assert.equal(opened.kind, 'backup', name);
    assert.deepEqual(addBackup(opened), counts, name);
    await settle();
    assert.deepEqual(written('notes.json'), notes.list, name);
    assert.deepEqual(written('studies.json'), { list: studies.list, answers: studies.answers }, name);
    then(opened);
  }
});

test('a backup made by the reader comes back whole once, then adds nothing', async () => {
  await own({
    notes: [{ id: 'note-1', updated: T1, ...verse, text: 'cleansed', color: '#e05a9c' }, { id: 'note-2', updated: T1, title: 'Prayer' }],
    colors: ['#e05a9c'], studies: [study('study-a', T1)], answers: { 'study-a': { at: 1, steps: { 0: { text: 'yes', done: true } } } },
  });
  const text = backupFile([]);
  assert.deepEqual(addBackup(openShared(text)), { notes: 0, studies: 0 });
  await own();
  assert.deepEqual(addBackup(openShared(text)), { notes: 2, studies: 1 });
  assert.deepEqual(addBackup(openShared(text)), { notes: 0, studies: 0 });
  assert.deepEqual(studies.answer('study-a'), { at: 1, steps: { 0: { text: 'yes', done: true } } });
  assert.deepEqual(settings.colors, ['#e05a9c']);
});

test('a backup note matches by id; by place only a note of its kinds that the backup does not hold', async () => {
  const highlight = { id: 'highlight', updated: T1, ...verse, color: 'yellow' };
  const writtenNote = { id: 'written', updated: T2, ...verse, text: 'cleansed' };
  const wordNote = { id: 'word', updated: T2, ...verse, words: { bible: 'kjv', start: 4, end: 9, quote: 'unto' }, color: 'yellow' };
  const later = '2025-03-01T10:00:00.000Z';
  const cases = [
    {
      name: 'the reader\'s own backup of two notes on one verse and a word note there changes nothing',
      own: [highlight, writtenNote, wordNote],
      backup: [highlight, writtenNote, wordNote],
      counts: 0,
      ids: ['highlight', 'written', 'word'],
    },
    {
      name: 'a later written note with a new id takes the written note\'s place, not the highlight\'s',
      own: [highlight, writtenNote],
      backup: [{ id: 'theirs', updated: later, ...verse, text: 'theirs' }],
      counts: 1,
      ids: ['highlight', 'theirs'],
    },
    {
      name: 'a later highlight with a new id where only a written note is comes in beside it',
      own: [writtenNote],
      backup: [{ ...highlight, id: 'theirs', updated: later }],
      counts: 1,
      ids: ['written', 'theirs'],
    },
    {
      name: 'a note at the place of one the backup also holds comes in beside it',
      own: [{ ...writtenNote, updated: T1 }],
      backup: [{ ...writtenNote, updated: T1 }, { ...writtenNote, id: 'theirs' }],
      counts: 1,
      ids: ['written', 'theirs'],
    },
  ];
  for (const { name, own: list, backup, counts, ids } of cases) {
    await own({ notes: list });
    const before = files.get('notes.json');
    const text = backupText({ notes: backup });
    assert.deepEqual(addBackup(openShared(text)), { notes: counts, studies: 0 }, name);
    assert.deepEqual(notes.list.map((note) => note.id), ids, name);
    await settle();
    const after = files.get('notes.json');
    assert.deepEqual(addBackup(openShared(text)), { notes: 0, studies: 0 }, `${name}, opened again`);
    await settle();
    assert.equal(files.get('notes.json'), after, `${name}, opened again`);
    if (counts === 0) assert.equal(after, before, name);
  }
});

test('files that are no study or backup give the reader\'s messages', () => {
  const cases = [
    ['{"type": "bible-study"', 'That file could not be read. Ask for it to be sent again.'],
    ['', 'That file could not be read. Ask for it to be sent again.'],
    ['{"type": "bible-study", "format": 1, "study": {"title": "  ", "steps": [{}]}}', 'That file does not contain a Bible study.'],
    ['{"type": "bible-study", "format": 1}', 'That file does not contain a Bible study.'],
    ['{"type": "bible-notes", "notes": []}', 'That is not a Bible study or a notes backup from this reader.'],
    ['null', 'That is not a Bible study or a notes backup from this reader.'],
    ['[1, 2]', 'That is not a Bible study or a notes backup from this reader.'],
  ];
  for (const [text, message] of cases) assert.throws(() => openShared(text), { message }, text);
  const { kind, study: read } = openShared('{"type": "bible-study", "format": 99, "study": {"id": "shared-1", "title": "Ruth", "steps": [{}]}}');
  assert.deepEqual({ kind, id: read.id, steps: read.steps }, { kind: 'study', id: 'shared-1', steps: [step('')] });
});

test('study and backup files are indented by one space, members in their order', async (t) => {
  await own({
    notes: [{ id: 'note-1', updated: T1, ...verse, color: 'yellow' }],
    colors: ['#e05a9c'],
    studies: [{ id: 'study-a', updated: T1, title: 'Ruth', by: '', about: '', steps: [{ title: 'One', passages: [{ book: 'RUT', chapter: 1 }], text: '', question: 'Why?' }] }],
    answers: { 'study-a': { at: 0, steps: { 0: { text: 'Love' } } } },
  });
  assert.equal(studyFile(studies.list[0]), `{
 "type": "bible-study",
 "format": 1,
 "study": {
  "id": "study-a",
  "updated": "${T1}",
  "title": "Ruth",
  "by": "",
  "about": "",
  "steps": [
   {
    "title": "One",
    "passages": [
     {
      "book": "RUT",
      "chapter": 1
     }
    ],
    "text": "",
    "question": "Why?"
   }
  ]
 }
}`);
  t.mock.timers.enable({ apis: ['Date'], now: Date.parse(T2) });
  const text = backupFile([{ id: 'added-web', name: 'World English Bible' }]);
  t.mock.timers.reset();
  assert.equal(text, `{
 "type": "bible-notes-backup",
 "format": 1,
 "made": "${T2}",
 "notes": [
  {
   "id": "note-1",
   "updated": "${T1}",
   "book": "DAN",
   "chapter": 8,
   "from": "14",
   "to": "14",
   "color": "yellow"
  }
 ],
 "colors": [
  "#e05a9c"
 ],
 "studies": {
  "list": [
   {
    "id": "study-a",
    "updated": "${T1}",
    "title": "Ruth",
    "by": "",
    "about": "",
    "steps": [
     {
      "title": "One",
      "passages": [
       {
        "book": "RUT",
        "chapter": 1
       }
      ],
      "text": "",
      "question": "Why?"
     }
    ]
   }
  ],
  "answers": {
   "study-a": {
    "at": 0,
    "steps": {
     "0": {
      "text": "Love"
     }
    }
   }
  }
 },
 "bibles": [
  {
   "id": "added-web",
   "name": "World English Bible"
  }
 ]
}`);
});
