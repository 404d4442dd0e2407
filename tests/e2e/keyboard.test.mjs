// The reader by keys alone in the real window, typed as the reader's keyboard types them.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const reader = await startReader(binary);
await reader.waitForPage();
after(() => reader?.quit());

const press = (...keys) => reader.press(...keys);
const focusIs = (id) => reader.waitFor(`return document.activeElement.id === "${id}"`, `the focus on #${id}`);

test('a panel opened by keys takes the focus, comes first after the bar, F6 moves between the regions and Escape gives the focus back', async () => {
  await reader.script('document.getElementById("cta-bar-notes").focus()');
  press('Return');
  await focusIs('panel');
  await reader.script('document.getElementById("cta-bar-settings").focus()');
  press('Tab');
  await focusIs('cta-panel-close');
  press('F6');
  await focusIs('cta-bar-place');
  press('F6');
  await reader.waitFor('return document.activeElement.matches("#page .v[data-verse=\'1\']")', 'the focus on the first verse');
  press('F6');
  await focusIs('panel');
  press('Escape');
  await focusIs('cta-bar-notes');
  assert.equal(await reader.script('return document.getElementById("panel").inert'), true);
});

test('a word note made by keys alone: "Choose words", the arrows, Enter and a colour', async () => {
  await reader.script('document.querySelector("#page .v[data-verse=\'1\']").focus()');
  press('Return');
  await reader.waitFor('return document.getElementById("cta-verse-words") !== null', 'the verse tools');
  await reader.script('document.getElementById("cta-verse-words").focus()');
  press('Return');
  // "Pachiyambi Mulungu …": past the first word, one letter on, then the next word chosen.
  press('ctrl+Right', 'Right', 'shift+ctrl+Right', 'Return');
  await reader.waitFor('return document.getElementById("cta-verse-pink") !== null', 'the word tools');
  await reader.script('document.getElementById("cta-verse-pink").click()');
  assert.deepEqual(await reader.inPage(`const { notes } = await import('/js/store.js');
    return notes.list.map((note) => note.words);`), [{ bible: 'nya', start: 11, end: 18, quote: 'Mulungu' }]);
});
