// Typed references ("Danieli 8:14") read against the book names of the Bibles given.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findReference, findReferences, readable } from '../../src/js/search.js';

const verse = [{ n: '1', t: 'x' }];
const chapters = (count) => Array.from({ length: count }, () => verse);
const danieli = chapters(12);
danieli[1] = null; // a missing chapter
danieli[2] = []; // present, though empty

const chichewa = { id: 'nya', books: [
  { code: 'GEN', name: 'Chiyambi', chapters: chapters(50) },
  { code: 'LEV', name: 'Levitiko', chapters: chapters(27) },
  { code: '1SA', name: '1 Samueli', chapters: chapters(31) },
  { code: '2KI', name: 'Mafumu Wachiwiri', chapters: chapters(25) },
  { code: 'LAM', name: 'Maliro', chapters: chapters(5) },
  { code: 'DAN', name: 'Danieli', chapters: danieli },
  { code: 'AMO', name: 'Amosi', chapters: chapters(9) },
] };
const second = { id: 'other', books: [
  { code: '1KI', name: 'Mafumu', chapters: chapters(22) },
  { code: 'MAL', name: 'Malachi', chapters: chapters(4) },
  { code: 'GEN', name: '創世記', chapters: chapters(50) },
] };
const bibles = [chichewa, second];

test('typed references', () => {
  const lev = { book: 'LEV', chapter: 16, from: '29', to: '30' };
  const cases = [
    ['Danieli 8:14', { book: 'DAN', chapter: 8, from: '14', to: '14' }],
    ['Levitiko 16:29-30', lev],
    ['Levitiko 16.29 – 30', lev],
    ['levitiko16:29—30', lev],
    ['Levitiko 16:30-29', { book: 'LEV', chapter: 16, from: '30', to: '30' }],
    ['  LEVITÍKO 16 ', { book: 'LEV', chapter: 16 }],
    ['gen 1', { book: 'GEN', chapter: 1 }],
    ['Gen. 1', { book: 'GEN', chapter: 1 }],
    ['1sa 3', { book: '1SA', chapter: 3 }],
    ['1 Samueli. 3:007', { book: '1SA', chapter: 3, from: '007', to: '007' }],
    ['la 1', null], // "lam" is a code, never matched by its beginning
    ['mali 3', { book: 'LAM', chapter: 3 }],
    ['Malachi 2', { book: 'MAL', chapter: 2 }],
    ['mal 1', { book: 'MAL', chapter: 1 }], // a code in the second Bible beats "Maliro" in the first
    ['mafumu 3', { book: '1KI', chapter: 3 }], // so does a whole name
    ['8:14', null],
    ['Danieli', null],
    ['Danieli 8:14 and more', null],
    ['4 Ezra 1', null],
    ['Danieli 13', null],
    ['Danieli 2', null],
    ['Danieli 3', { book: 'DAN', chapter: 3 }],
    ['Danieli 8:99', { book: 'DAN', chapter: 8, from: '99', to: '99' }],
    ['a 1', null],
    ['創 1', { book: 'GEN', chapter: 1 }],
  ];
  for (const [query, place] of cases) assert.deepEqual(findReference(query, bibles), place, query);
});

test('a list of references keeps the parts that are none', () => {
  assert.deepEqual(findReferences('Danieli 8:14;\n xyz 3 ;; Levitiko 16', bibles), {
    places: [{ book: 'DAN', chapter: 8, from: '14', to: '14' }, { book: 'LEV', chapter: 16 }],
    unknown: ['xyz 3'],
  });
});

test('the readable text has no marks and one line', () => {
  assert.equal(readable('Blessed *is* the man\nthat walketh *not*'), 'Blessed is the man that walketh not');
});
