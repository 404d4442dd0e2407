import { test } from 'node:test';
import assert from 'node:assert/strict';
import { failing } from '../support/fake-host.mjs';

const { library } = await import('../../src/js/library.js');

const pack = JSON.stringify({ format: 1, id: 'p', name: 'P', books: [{ code: 'JHN', name: 'John', chapters: [[{ n: '1', t: 'x' }]] }] });

test('a Bible whose file cannot be written is not added, and the host\'s words reach the caller', async () => {
  failing.add('bibles/added-p.json');
  await assert.rejects(library.addFrom([new File([pack], 'p.json')]), { name: 'Error', message: 'No space left on device (os error 28)' });
  assert.equal(library.bibles.has('added-p'), false);
});
