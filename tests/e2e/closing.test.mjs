// Closing the real window while the page still has writes queued: the host lets the page send
// them first. Each write is slowed in the reader under test, so they are still queued when the
// close arrives.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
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
});
