// What a screen reader finds in the real window, read over AT-SPI as Orca reads it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
// The test desktop keeps GTK's accessibility bridge off for every other test.
const { NO_AT_BRIDGE, ...env } = process.env;
const reader = await startReader(binary, { env });
await reader.waitForPage();
after(() => reader?.quit());

const title = 'Velmora Bible Reader';

// Debian's own Python, which has the AT-SPI bindings.
const accessibleTree = async () => JSON.parse((await promisify(execFile)('/usr/bin/python3',
  [path.resolve('tests/support/accessible-tree.py'), title], { timeout: 20000 })).stdout);

test('a screen reader finds the chapter heading, the verses\' text and the bar\'s buttons by name', async () => {
  // The first verse's text as drawn, after its number.
  const shown = await reader.script(`const verse = document.querySelector('#page .v');
    return { heading: document.querySelector('#page h1').textContent,
      verse: verse.innerText.slice(verse.querySelector('.num').innerText.length).trim(),
      buttons: [...document.querySelectorAll('header.bar button:not([hidden])')]
        .map((b) => b.getAttribute('aria-label') ?? b.textContent.trim()) };`);
  assert.ok(shown.verse.length > 10 && shown.buttons.length >= 7, 'the page shows a verse and the bar its buttons');
  const roles = (tree, name) => tree.filter((node) => node.name === name).map((node) => node.role);
  let tree = [];
  for (let tries = 0; tries < 40 && !roles(tree, shown.heading).includes('heading'); tries += 1) {
    if (tries) await sleep(500);
    tree = await accessibleTree();
  }
  assert.ok(roles(tree, shown.heading).includes('heading'), `the heading “${shown.heading}”`);
  assert.ok(tree.some((node) => node.text.includes(shown.verse)), `the verse “${shown.verse}”`);
  for (const name of shown.buttons)
    assert.ok(roles(tree, name).some((role) => /button|combo box/.test(role)), `the bar's button “${name}”`);
});

test('a screen reader reads a verse\'s words with their spaces, the notes\' callers as buttons and each Bible side by side by name', async () => {
  await reader.inPage(`const [{ settings }, app] = await Promise.all([import('/js/store.js'), import('/js/app.js')]);
    settings.save({ main: 'nya', second: 'kjv', compare: true, at: { book: 'GEN', chapter: 1 } });
    app.refresh();`);
  await reader.waitFor(`return document.querySelector('.v[data-bible="kjv"][data-verse="4"] .note-call')`, 'the KJV\'s notes');
  // In Genesis 1:2 "was" is an added word, drawn in italics between two others; the space
  // after the number does not break the line.
  const verseTwo = (tree) => tree.some((node) => node.text.replace(/\u00a0/g, ' ')
    .includes('2 And the earth was without form, and void; and darkness was upon the face of the deep.'));
  const wanted = (tree) => verseTwo(tree) &&
    tree.some((node) => node.name === 'Note 1' && node.role === 'push button') &&
    tree.some((node) => node.name === 'KJV') && tree.some((node) => node.name === 'Chichewa');
  let tree = [];
  for (let tries = 0; tries < 40 && !wanted(tree); tries += 1) {
    if (tries) await sleep(500);
    tree = await accessibleTree();
  }
  assert.ok(verseTwo(tree), 'the number and the words around the italic "was"');
  assert.ok(tree.some((node) => node.name === 'Note 1' && node.role === 'push button'), 'the caller of Genesis 1:4\'s note');
  assert.ok(tree.some((node) => node.name === 'KJV') && tree.some((node) => node.name === 'Chichewa'), 'the Bibles side by side');
});
