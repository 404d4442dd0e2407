import { test } from 'node:test';
import assert from 'node:assert/strict';
import { failing, calls } from '../support/fake-host.mjs';

const { library } = await import('../../src/js/library.js');

const pack = JSON.stringify({ format: 1, id: 'p', name: 'P', books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'x' }]] }] });

test('a Bible whose file cannot be written is not added, and the host\'s words reach the caller', async () => {
  failing.add('bibles/added-p.json');
  await assert.rejects(library.addFrom([new File([pack], 'p.json')]), { name: 'Error', message: 'No space left on device (os error 28)' });
  assert.equal(library.bibles.has('added-p'), false);
});

test('a Bible larger than the host reads back is refused before anything is written', async () => {
  // 35 million letters of three bytes each: 105 MB in UTF-8, though only 35 million characters
  const large = JSON.stringify({ format: 1, id: 'big', name: 'Big', books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'ह'.repeat(35_000_000) }]] }] });
  calls.length = 0;
  await assert.rejects(library.addFrom([new File([large], 'big.json')]),
    { message: 'That Bible is larger than 100 MB, too large for the reader to keep.' });
  assert.deepEqual(calls, []);
  assert.equal(library.bibles.has('added-big'), false);
});
