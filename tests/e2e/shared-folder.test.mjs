// A reader folder that another program also writes (a sync tool bringing another
// computer's notes, or a second reader on the same drive) in the real window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile, readFile, rename, rm } from 'node:fs/promises';
import { watch as fsWatch } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { ownData, secondDesktop, highlight, notesOnDisk } from '../support/readers.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

// Written as a sync tool writes: a temporary file of its own, renamed over the reader's file.
async function writeFromOutside(folder, name, text) {
  const temporary = path.join(folder, `.syncing.${name}.tmp`);
  await writeFile(temporary, text);
  await rename(temporary, path.join(folder, name));
}

const note = (id, from, color) => ({ id, updated: new Date().toISOString(), book: 'GEN', chapter: 1, from, to: from, color });
const colorOf = (from) => `return document.querySelector(".v[data-verse='${from}']")?.dataset.color ?? null`;
const colorIs = (from, color) => `return document.querySelector(".v[data-verse='${from}']")?.dataset.color === "${color}"`;

async function waitForNotes(folder, ids) {
  const until = Date.now() + 20000;
  for (;;) {
    const kept = await notesOnDisk(folder).catch(() => []);
    if (ids.every((id) => kept.some((n) => n.id === id || n.from === id))) return kept;
    if (Date.now() > until) assert.fail(`notes.json holds ${JSON.stringify(kept)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('a note another program adds while the reader runs is kept when the reader then makes one', async () => {
  const { env, folder, data } = await ownData();
  const reader = await startReader(binary, { env });
  try {
    await reader.waitForPage();
    const conflict = path.join(folder, 'notes.sync-conflict-20260101-000000-ABCDEFG.json');
    await writeFile(conflict, 'a sync tool\'s copy');
    await writeFromOutside(folder, 'notes.json', JSON.stringify([note('from-elsewhere', '2', 'blue')]));
    await highlight(reader, '1', 'green'); // at once, before the reader could have seen the change
    const kept = await waitForNotes(folder, ['from-elsewhere', '1']);
    assert.deepEqual(kept.map((n) => [n.from, n.color]).sort(), [['1', 'green'], ['2', 'blue']]);
    await reader.waitFor(colorIs('2', 'blue'), 'the note from elsewhere on the page');
    assert.equal(await reader.script(colorOf('1')), 'green');
    assert.equal(await readFile(conflict, 'utf8'), 'a sync tool\'s copy');
  } finally {
    await reader.quit();
    await rm(data, { recursive: true, force: true });
  }
});

test('a change made elsewhere while the reader only reads shows in the chapter and the open notes panel', async () => {
  const { env, folder, data } = await ownData();
  const reader = await startReader(binary, { env });
  try {
    await reader.waitForPage();
    await highlight(reader, '1', 'green');
    const [own] = await waitForNotes(folder, ['1']);
    await reader.script('document.getElementById("cta-bar-notes").click()');
    await reader.waitFor('return document.querySelectorAll("#panel-body .note-entry").length === 1', 'the notes panel');
    const changed = Date.now();
    await writeFromOutside(folder, 'notes.json', JSON.stringify([own, { ...note('made-elsewhere', '3', 'blue'), text: 'From the other computer' }]));
    await reader.waitFor(colorIs('3', 'blue'), 'the change on the page');
    const shownAfter = Date.now() - changed;
    await reader.waitFor('return document.querySelectorAll("#panel-body .note-entry").length === 2', 'the change in the panel');
    assert.equal(await reader.script(colorOf('1')), 'green');
    console.log(`# shown ${shownAfter} ms after the file changed`);
  } finally {
    await reader.quit();
    await rm(data, { recursive: true, force: true });
  }
});

// Two readers on one folder, each on a desktop of its own, for `use(readers, folder)`.
async function twoReaders(use) {
  const first = await ownData();
  const desktop = await secondDesktop();
  const second = await ownData(desktop.env);
  await mkdir(path.join(second.data, 'org.velmora.BibleReader'), { recursive: true });
  await writeFile(path.join(second.data, 'org.velmora.BibleReader', 'folder.txt'), first.folder);
  const readers = [];
  try {
    readers.push(await startReader(binary, { env: first.env }));
    await readers[0].waitForPage();
    readers.push(await startReader(binary, { env: second.env }));
    await readers[1].waitForPage();
    await use(readers, first.folder);
  } finally {
    await Promise.all(readers.map((reader) => reader.quit()));
    await desktop.close();
    for (const { data } of [first, second]) await rm(data, { recursive: true, force: true });
  }
}

test('two readers on one folder, on two desktops, adding notes in turn keep every note', () => twoReaders(async (readers, folder) => {
  const colors = ['green', 'blue', 'yellow', 'pink', 'orange', 'purple'];
  for (const [i, color] of colors.entries()) await highlight(readers[i % 2], String(i + 1), color);
  const kept = await waitForNotes(folder, colors.map((_, i) => String(i + 1)));
  assert.equal(kept.length, colors.length);
  for (const reader of readers) {
    for (const [i, color] of colors.entries()) {
      await reader.waitFor(colorIs(i + 1, color), `verse ${i + 1} in each window`);
    }
  }
}));

test('two readers on one folder settle after one edits a note the other made: no more writes', () => twoReaders(async ([a, b], folder) => {
  await highlight(a, '1', 'green');
  await highlight(a, '2', 'blue');
  await b.waitFor(colorIs('2', 'blue'), 'both notes in the second window');
  await highlight(b, '1', 'pink'); // the edited note goes last in the list
  await a.waitFor(colorIs('1', 'pink'), 'the edit in the first window');
  await sleep(2000);
  let writes = 0;
  const watch = fsWatch(folder, (event, name) => { if (name === 'notes.json') writes += 1; });
  await sleep(5000);
  watch.close();
  assert.equal(writes, 0, 'notes.json was written again and again');
  assert.deepEqual((await notesOnDisk(folder)).map((note) => note.color), ['blue', 'pink']);
}));

test('after the reader folder was renamed away and back, the first change from outside shows, and conflict copies are told of', async () => {
  const { env, folder, data } = await ownData();
  const reader = await startReader(binary, { env });
  try {
    await reader.waitForPage();
    await reader.script('globalThis.told = []; velmoraHost.listen("file-changed", (event) => told.push(event.payload.name))');
    await rename(folder, `${folder}-away`);
    await rename(`${folder}-away`, folder);
    await writeFromOutside(folder, 'notes.json', JSON.stringify([note('after-rename', '3', 'blue')]));
    await reader.waitFor(colorIs('3', 'blue'), 'the change made after the folder came back');
    const copy = 'notes (conflicted copy 2027-01-04 123456).json';
    await writeFile(path.join(folder, copy), '[]');
    await reader.waitFor(`return told.includes(${JSON.stringify(copy)})`, 'the conflict copy told of');
  } finally {
    await reader.quit();
    await rm(data, { recursive: true, force: true });
  }
});
