// The native dialogs of the real window, answered with keys typed by xdotool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;

const visibleWindows = () => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.*'], { encoding: 'utf8' }).trim().split('\n');
  } catch {
    return [];
  }
};
const windowName = (id) => execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8' }).trim();

// Starts a host operation and waits for the dialog it opens.
async function openDialog(call) {
  const before = new Set(visibleWindows());
  await reader.script(`import('/js/host.js').then(({ host }) => { window.answer = undefined;
    (${call})(host).then((value) => { window.answer = { value }; }, (failure) => { window.answer = { failure }; }); });`);
  for (let tries = 0; tries < 100; tries += 1) {
    const fresh = visibleWindows().filter((id) => !before.has(id));
    if (fresh.length) return fresh.at(-1);
    await sleep(100);
  }
  throw new Error('no dialog appeared');
}
const answer = () => reader.waitFor('return window.answer', 'the answer');

before(async () => {
  reader = await startReader(binary);
  await reader.waitForPage();
  await reader.inPage(`const { host } = await import('/js/host.js'); await host.start();`);
});
after(() => reader?.quit());

test('the folder picker has its title, other commands go on while it is open, and cancelling gives null', async () => {
  await openDialog('(host) => host.chooseFolder()');
  const title = 'Choose where to keep your Bibles, notes and studies';
  const dialog = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', title], { encoding: 'utf8' })
    .trim();
  assert.equal(windowName(dialog), title);
  const meanwhile = await reader.inPage(`const { host } = await import('/js/host.js'); return host.read('notes.json');`);
  assert.equal(meanwhile, null);
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'Escape']);
  assert.deepEqual(await answer(), { value: null });
});

test('saving a copy writes the text where the user points the save dialog', async () => {
  const target = path.join(await mkdtemp(path.join(tmpdir(), 'saved-')), 'copy.biblestudy');
  const dialog = await openDialog(`(host) => host.saveCopy('my study.biblestudy', '{"title":"Ruth"}')`);
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'ctrl+a', 'type', target]);
  await sleep(300); // the name field's completion, which a path typed fast can bring up, settles first
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'Return']);
  assert.deepEqual(await answer(), { value: true });
  assert.equal(await readFile(target, 'utf8'), '{"title":"Ruth"}');

  const cancelled = await openDialog(`(host) => host.saveCopy('other.biblebackup', 'x')`);
  execFileSync('xdotool', ['windowfocus', '--sync', cancelled, 'key', 'Escape']);
  assert.deepEqual(await answer(), { value: false });
});
