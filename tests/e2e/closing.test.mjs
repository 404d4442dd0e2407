// Closing the real window while the page still has writes queued: the host lets the page send
// them first. Each write is slowed in the reader under test, so they are still queued when the
// close arrives.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';
import { runs } from '../support/processes.mjs';

const binary = path.resolve(process.env.READER_TEST_BINARY ?? 'build/velmora-bible-reader-under-test');
const closer = path.resolve('tests/support/close-window.py');
let reader;
after(() => reader?.quit());

const running = () => runs(binary);

test('closing the window first writes the changes the page still had queued, in two files', async () => {
  // A data folder of its own, so the changes never reach the other tests' reader folder.
  const data = await mkdtemp(path.join(tmpdir(), 'closing-'));
  reader = await startReader(binary, { env: { ...process.env, XDG_DATA_HOME: data, READER_TEST_WRITE_DELAY_MS: '1500' } });
  await reader.waitForPage();
  await reader.inPage(`const { notes, settings } = await import('/js/store.js');
    notes.save({}, { title: 'Kept', text: 'written before the window closed' });
    settings.save({ theme: 'dark' });
    await new Promise((resolve) => setTimeout(resolve, 300));`); // the notes write is under way
  execFileSync(closer, [reader.window()]);
  for (let tries = 0; running() && tries < 150; tries += 1) await sleep(100);
  assert.equal(running(), false, 'the reader ended');
  const folder = path.join(data, 'org.velmora.BibleReader', 'library');
  const notes = JSON.parse(await readFile(path.join(folder, 'notes.json'), 'utf8'));
  const settings = JSON.parse(await readFile(path.join(folder, 'settings.json'), 'utf8'));
  assert.deepEqual([notes.map((note) => note.title), settings.theme], [['Kept'], 'dark']);
  await reader.quit(); // its driver too
});

const folderOf = (data) => path.join(data, 'org.velmora.BibleReader', 'library');
const saveNotes = (count) => reader.inPage(`const { notes } = await import('/js/store.js');
  for (let i = 1; i <= arg; i += 1) notes.save({ book: 'GEN', chapter: 1, from: String(i), to: String(i) }, { text: 'note ' + i });`, count);

test('asked twice to close while writes are slow, the window asks, waits and loses nothing', async () => {
  const data = await mkdtemp(path.join(tmpdir(), 'closing-'));
  reader = await startReader(binary, { env: { ...process.env, XDG_DATA_HOME: data, READER_TEST_WRITE_DELAY_MS: '1500' } });
  await reader.waitForPage();
  await saveNotes(5);
  await reader.script('document.querySelector("#page .v").focus()');
  await sleep(100); // the write is under way
  execFileSync(closer, [reader.window()]);
  await sleep(50);
  execFileSync(closer, [reader.window()]);
  await reader.waitFor('return document.getElementById("closing").open', 'the question');
  assert.equal(running(), true, 'the window is still open');
  assert.equal(await reader.script('return document.activeElement.id'), 'cta-closing-wait');
  await reader.script('document.getElementById("cta-closing-wait").click()');
  await reader.waitFor('return document.activeElement.classList.contains("v")', 'the focus back on the verse');
  for (let tries = 0; running() && tries < 150; tries += 1) await sleep(100);
  assert.equal(running(), false, 'the reader ended once its changes were written');
  const notes = JSON.parse(await readFile(path.join(folderOf(data), 'notes.json'), 'utf8'));
  assert.deepEqual(notes.map((note) => note.text).sort(), ['note 1', 'note 2', 'note 3', 'note 4', 'note 5']);
  await reader.quit();
});

test('a folder another program keeps locked is said, the window stays open, and the notes are written once it lets go', async () => {
  const data = await mkdtemp(path.join(tmpdir(), 'closing-'));
  reader = await startReader(binary, { env: { ...process.env, XDG_DATA_HOME: data, READER_TEST_LOCK_WAIT_MS: '500' } });
  await reader.waitForPage();
  // Another reader, frozen while it holds the folder's lock.
  const holder = spawn('python3', ['-c', 'import fcntl, os, sys, time\nfd = os.open(sys.argv[1], os.O_RDONLY)\nfcntl.flock(fd, fcntl.LOCK_EX)\nprint("held", flush=True)\ntime.sleep(60)',
    folderOf(data)], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve) => { holder.stdout.once('data', resolve); });
  try {
    await saveNotes(3);
    await reader.waitFor('return document.getElementById("say").textContent.includes("another program is holding the reader folder")', 'the message');
    execFileSync(closer, [reader.window()]);
    await sleep(1500);
    assert.equal(running(), true, 'the window stays open while the changes wait');
  } finally {
    holder.kill();
  }
  for (let tries = 0; running() && tries < 150; tries += 1) await sleep(100);
  assert.equal(running(), false, 'the reader ended once its changes were written');
  const notes = JSON.parse(await readFile(path.join(folderOf(data), 'notes.json'), 'utf8'));
  assert.deepEqual(notes.map((note) => note.text).sort(), ['note 1', 'note 2', 'note 3']);
  await reader.quit();
});
