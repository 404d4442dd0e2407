// The search's fast forms for ASCII verses in the real window's engine (JavaScriptCore), whose
// own \w, \W and \b must take what the every-alphabet forms take on those verses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { requests, sameness } from '../support/search-sameness.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

test('ASCII verses searched the fast way find the same in the real window as the every-alphabet way', async () => {
  const reader = await startReader(binary);
  try {
    await reader.waitForPage();
    const differences = await reader.inPage(`
      const sameness = ${sameness.toString()};
      return (async (requests) => {
        const matcher = await import('/js/search.js');
        const { library } = await import('/js/library.js');
        const difference = sameness(matcher, [...matcher.verses([library.bibles.get('nya'), library.bibles.get('kjv')], 'all', () => false)]);
        return requests.map((request) => [JSON.stringify(request), difference(request)]).filter(([, found]) => found);
      })(arg).catch((error) => [['page', String(error)]]);`, requests);
    assert.deepEqual(differences, []);
  } finally {
    await reader.quit();
  }
});
