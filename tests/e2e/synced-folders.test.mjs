// Two computers, each with a reader window, whose reader folders two real Syncthings keep the
// same: whatever the two readers do, and in whatever order the copies travel, every note
// made on either side ends up in both folders and both windows, unless it was deleted, and
// then nothing is written again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile, readdir, rm } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { ownData, secondDesktop } from '../support/readers.mjs';
import { startSyncedFolders } from '../support/syncthing.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const closer = path.resolve('tests/support/close-window.py');

let pair;
let desktop;
const sides = {};

async function open(side) {
  const reader = await startReader(binary, { env: sides[side].env });
  await reader.waitForPage();
  sides[side].reader = reader;
}

// Closes a side's window as its reader would, on that side's own desktop: the reader sends
// what it still has to write first.
async function closeWindow(side) {
  const { env } = sides[side];
  const find = () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velmora Bible Reader$'], { env, encoding: 'utf8' })
    .trim().split('\n')[0];
  execFileSync(closer, [find()], { env });
  for (let tries = 0; tries < 150; tries += 1) {
    try {
      find();
    } catch {
      break; // no window left
    }
    await sleep(100);
  }
  await sides[side].reader.quit();
  sides[side].reader = null;
}

before(async () => {
  desktop = await secondDesktop();
  sides.a = await ownData();
  sides.b = await ownData(desktop.env);
  pair = await startSyncedFolders(sides.a.folder, sides.b.folder);
  await Promise.all([open('a'), open('b')]);
});
after(async () => {
  await Promise.all(Object.values(sides).map((side) => side.reader?.quit()));
  await pair?.close();
  await desktop?.close();
  for (const side of Object.values(sides)) await rm(side.data, { recursive: true, force: true });
});

// The notes' texts: as the window holds them, and as its folder does.
const held = (side) => sides[side].reader.inPage(`const { notes } = await import('/js/store.js');
  return notes.list.map((note) => note.text).sort();`);
const onDisk = async (side) => JSON.parse(await readFile(path.join(sides[side].folder, 'notes.json'), 'utf8'))
  .map((note) => note.text).sort();
let verse = 0;
const write = (side, text) => sides[side].reader.inPage(`const { notes } = await import('/js/store.js');
  return notes.save({ book: 'GEN', chapter: 2, from: arg.from, to: arg.from }, { text: arg.text }).id;`,
{ from: String((verse += 1)), text });
const remove = (side, id) => sides[side].reader.inPage(`const { notes } = await import('/js/store.js'); notes.remove(arg);`, id);
const edit = (side, id, text) => sides[side].reader.inPage(`const { notes } = await import('/js/store.js');
  notes.save({ id: arg.id }, { text: arg.text });`, { id, text });
const files = async (side) => Object.fromEntries(await Promise.all((await readdir(sides[side].folder))
  .filter((name) => name.endsWith('.json')).map(async (name) => [name, await readFile(path.join(sides[side].folder, name), 'utf8')])));

// Both windows and both folders hold `texts`, and stay so: nothing is written again, and no
// conflict copy is left.
async function agreeOn(texts) {
  const until = Date.now() + 60000;
  for (;;) {
    await pair.settled({ timeout: 60000, quiet: 3000 });
    const seen = await Promise.all(['a', 'b'].flatMap((side) => [held(side), onDisk(side)]));
    if (seen.every((list) => JSON.stringify(list) === JSON.stringify([...texts].sort()))) break;
    if (Date.now() > until) assert.fail(`the windows and folders hold ${JSON.stringify(seen)}, not ${JSON.stringify(texts)}`);
    await sleep(500);
  }
  const still = [await files('a'), await files('b')];
  await sleep(4000);
  assert.deepEqual([await files('a'), await files('b')], still, 'written again after the copies agreed');
  assert.deepEqual(Object.keys(still[0]).filter((name) => name.includes('conflict')), [], 'a conflict copy is left');
}

const made = [];

test('both add a note within the same second', async () => {
  await Promise.all([write('a', 'a1'), write('b', 'b1')]);
  made.push('a1', 'b1');
  await agreeOn(made);
});

test('one deletes a note while the other edits another, and one deletes what the other then edits', async () => {
  const ids = await Promise.all([write('a', 'shared, to delete'), write('a', 'shared, to edit'), write('a', 'deleted, edited later')]);
  await agreeOn([...made, 'shared, to delete', 'shared, to edit', 'deleted, edited later']);
  await Promise.all([remove('a', ids[0]), edit('b', ids[1], 'edited on b')]);
  await remove('a', ids[2]);
  await sleep(50);
  await edit('b', ids[2], 'edited on b after the deletion');
  made.push('edited on b', 'edited on b after the deletion');
  await agreeOn(made);
});

test('one computer offline while both make notes, then back', async () => {
  await pair.stop('b');
  for (let i = 1; i <= 5; i += 1) {
    await Promise.all([write('a', `offline a${i}`), write('b', `offline b${i}`)]);
    made.push(`offline a${i}`, `offline b${i}`);
  }
  await sleep(1500); // both written while apart
  await pair.start('b');
  await agreeOn(made);
});

test('offline, that reader closed, the other making notes meanwhile, back online and opened again', async () => {
  await pair.stop('b');
  await Promise.all([write('a', 'a, b offline'), write('b', 'b, offline')]);
  await closeWindow('b');
  await pair.start('b');
  for (const text of ['a, b closed 1', 'a, b closed 2']) await write('a', text);
  made.push('a, b offline', 'b, offline', 'a, b closed 1', 'a, b closed 2');
  await pair.settled({ timeout: 60000, quiet: 2000 });
  await open('b');
  await write('b', 'b, opened again');
  made.push('b, opened again');
  await agreeOn(made);
});
