// What a screen reader finds in the real window, read over AT-SPI as Orca reads it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
// The test desktop keeps GTK's accessibility bridge off for every other test. A folder of its
// own: the notes written here are not the next test file's.
const { NO_AT_BRIDGE, ...desktop } = process.env;
const env = { ...desktop, XDG_DATA_HOME: mkdtempSync(path.join(tmpdir(), 'accessibility-')) };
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

// What a screen reader hears as the reader goes on: the events it speaks from, as a long-running
// listener over AT-SPI gets them (accessible-events.py), one test step at a time.
const listener = spawn('/usr/bin/python3', [path.resolve('tests/support/accessible-events.py')], { env, stdio: ['ignore', 'pipe', 'inherit'] });
after(() => listener.kill());
const heard = [];
const lines = readline.createInterface({ input: listener.stdout });
await new Promise((resolve) => lines.once('line', resolve));
lines.on('line', (line) => heard.push(JSON.parse(line)));

// Waits for an event `wanted` picks, among those since the last step, and gives the step's events.
async function hear(wanted, what) {
  for (let tries = 0; tries < 100; tries += 1) {
    if (heard.some(wanted)) {
      await sleep(600); // what comes with it
      return heard.splice(0);
    }
    await sleep(100);
  }
  throw new Error(`not heard: ${what}; heard ${JSON.stringify(heard.splice(0))}`);
}
const focusOn = (role, name) => (event) => event.event === 'focus' && event.role === role && (name instanceof RegExp ? name.test(event.name) : event.name === name);
const spoken = (events) => events.filter((event) => event.event === 'live').map((event) => event.text);
const shown = (css) => reader.script('return document.querySelector(arguments[0]).textContent.trim();', css);
// Keys go to the focused element of the window, as a reader's keys do.
const focusThen = async (css, ...keys) => {
  await reader.script('document.querySelector(arguments[0]).focus();', css);
  if (keys.length) reader.press(...keys);
};

test('the place button is named by the place shown, also after the chapter changes', async () => {
  heard.splice(0);
  await focusThen('#cta-bar-place');
  await hear(focusOn('combo box', await shown('#place')), 'the place button with the place');
  await reader.script("document.getElementById('cta-bar-next').click();");
  await reader.waitFor("return document.getElementById('place').textContent.endsWith(' 2')", 'the next chapter');
  heard.splice(0);
  await focusThen('#page', 'F6'); // back to the bar, as a reader would
  await hear(focusOn('combo box', await shown('#place')), 'the place button with the new place');
});

test('F6 to the page reads the verse in view in the region named by its chapter, also after the chapter changes', async () => {
  for (const change of [null, "document.getElementById('cta-bar-next').click();"]) {
    if (change) {
      const before = await shown('#place');
      await reader.script(change);
      await reader.waitFor(`return document.getElementById('place').textContent !== ${JSON.stringify(before)}`, 'another chapter');
    }
    const chapter = await shown('#place');
    heard.splice(0);
    await focusThen('#cta-bar-place', 'F6');
    const onPage = (event) => event.event === 'focus' && event.role !== 'combo box';
    const events = await hear(onPage, `the page of ${chapter}`);
    assert.equal(events.find(onPage).landmarks[0], chapter, `the region around the verse: ${JSON.stringify(events)}`);
    assert.equal(await reader.script('return document.activeElement.dataset.verse'), '1', 'the focus on the first verse in view');
  }
});

test('a panel opened takes the focus on its landmark, named by its heading; F6 comes back to it', async () => {
  for (const [button, title] of [['#cta-bar-settings', 'Settings'], ['#cta-bar-notes', 'My notes'], ['#cta-bar-studies', 'Bible studies']]) {
    heard.splice(0);
    await focusThen(button, 'Return');
    await hear(focusOn('landmark', title), `the landmark “${title}”`);
    assert.equal(await reader.script("return getComputedStyle(document.activeElement).outlineStyle;"), 'solid', 'the panel shows its focus');
  }
  heard.splice(0);
  await focusThen('#cta-bar-place', 'F6', 'F6');
  await hear(focusOn('landmark', 'Bible studies'), 'F6 into the open panel');
});

test('a study opened from the list takes the focus on its panel, and its first step on the step\'s heading', async () => {
  const id = await reader.inPage(`const { studies } = await import('/js/store.js');
    return studies.save({ title: 'Ruth', by: '', about: '', steps: [{ title: 'Naomi', passages: [], text: '', question: '' }] }).id;`);
  await reader.script(`document.getElementById('cta-panel-close').click();
    document.getElementById('cta-bar-studies').click();`);
  await reader.waitFor(`return document.getElementById('cta-studies-study-${id}') !== null`, 'the study in the list');
  heard.splice(0);
  await focusThen(`#cta-studies-study-${id}`, 'Return');
  await hear(focusOn('landmark', 'Bible study'), 'the study cover');
  await focusThen('#cta-study-start', 'Return');
  await hear(focusOn('heading', 'Naomi'), 'the first step');
  reader.press('Escape');
});

test('a search says its count once, and a hit opened puts the focus on its verse with its tools the next Tab stop', async () => {
  await reader.script("document.getElementById('query').value = 'Mulungu';");
  heard.splice(0);
  await focusThen('#query', 'Return');
  const events = [...await hear(focusOn('push button', /./), 'the first hit')];
  await sleep(1000);
  events.push(...heard.splice(0));
  // in a live region, or with the hit the focus went to
  const counts = [...spoken(events), ...events.filter((event) => event.event === 'focus').map((event) => event.description)]
    .filter((text) => / verses? in \d+ books?$/.test(text));
  assert.equal(counts.length, 1, `the count, once: ${counts}`);
  assert.equal(counts[0], await shown('#panel .status'));
  reader.press('Return');
  await reader.waitFor("return document.activeElement.matches('#page .v.is-open')", 'the focus on the opened verse');
  reader.press('Tab');
  await reader.waitFor("return document.getElementById('tools').contains(document.activeElement)", 'the tools one Tab away');
  reader.press('shift+Tab');
  await reader.waitFor("return document.activeElement.matches('#page .v.is-open')", 'back to the verse');
});

test('a typed reference puts the focus on its verse', async () => {
  await reader.script("document.getElementById('query').value = 'Danieli 8:14';");
  await focusThen('#query', 'Return');
  await reader.waitFor("return document.activeElement.matches('#page .v[data-verse=\"14\"]')", 'the focus on Danieli 8:14');
});

test('choosing words says the word at the caret, the words chosen and what the tools act on', async () => {
  await focusThen('#cta-verse-words', 'Return');
  await reader.waitFor("return document.activeElement.matches('#page .v')", 'the caret in the verse');
  const text = await reader.script(`const verse = document.activeElement;
    return verse.textContent.slice(verse.querySelector('.num').textContent.length);`);
  const [first, second] = text.match(/[\p{L}\p{M}\p{N}’ʼ']+/gu);
  heard.splice(0);
  reader.press('ctrl+Right', 'ctrl+Right');
  await hear((event) => event.event === 'live' && event.text === second, `“${second}” at the caret`);
  reader.press('Home', 'shift+ctrl+Right');
  await hear((event) => event.event === 'live' && event.text === `${first}, chosen`, `“${first}” chosen`);
  reader.press('Return');
  const events = await hear(focusOn('push button', 'Note'), 'the Note button');
  assert.match(events.find(focusOn('push button', 'Note')).description, new RegExp(`for “${first}”`));
  assert.ok(spoken(events).includes(`Verse tools for “${first}”`));
});

test('a saved note is said once', async () => {
  await focusThen('#cta-verse-note', 'Return');
  await reader.waitFor("return document.activeElement.id === 'note'", 'the note field');
  reader.press('H', 'i');
  heard.splice(0);
  await focusThen('#cta-note-save', 'Return');
  // with the Note button the focus goes back to, which Orca reads where it reads no live region
  const withNote = (event) => focusOn('push button', 'Note')(event) && event.description.startsWith('Note saved');
  const events = [...await hear(withNote, 'Note saved, with the Note button')];
  await sleep(1000);
  events.push(...heard.splice(0));
  const said = [...spoken(events), ...events.filter((event) => event.event === 'focus').map((event) => event.description)];
  assert.equal(said.filter((text) => text.startsWith('Note saved')).length, 1, `once: ${JSON.stringify(said)}`);
});

test('a copy is said by the Copy button the focus stays on', async () => {
  heard.splice(0);
  await focusThen('#cta-verse-copy', 'Return');
  await hear(focusOn('push button', 'Copied'), 'the button saying “Copied”');
});
