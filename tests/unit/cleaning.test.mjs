// Records from someone else (a study file, a backup, the first version's verse marks) come
// in cleaned or not at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanNote, cleanStudy } from '../../src/js/cleaning.js';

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
