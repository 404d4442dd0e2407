// The two-Syncthing harness that other real-window tests share a reader folder through.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, readdir, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startSyncedFolders } from '../support/syncthing.mjs';

// As the reader saves: the whole text to a .part file, renamed over the real one.
async function save(folder, text) {
  await writeFile(path.join(folder, 'notes.part'), text);
  await rename(path.join(folder, 'notes.part'), path.join(folder, 'notes.json'));
}

test('two Syncthings carry a save across, and an offline edit on both sides leaves a conflict copy', async (t) => {
  const root = await mkdtemp(path.join(tmpdir(), 'syncthing-harness-'));
  const [a, b] = [path.join(root, 'a'), path.join(root, 'b')];
  const pair = await startSyncedFolders(a, b);
  t.after(async () => {
    await pair.close();
    await rm(root, { recursive: true, force: true });
  });

  await save(a, '{"notes":[]}\n');
  await writeFile(path.join(a, 'settings.part'), 'half written');
  await pair.settled();
  assert.equal(await readFile(path.join(b, 'notes.json'), 'utf8'), '{"notes":[]}\n');
  assert.ok(!(await readdir(b)).includes('settings.part'), 'a .part file stays where it was written');

  await pair.stop('b');
  const fromA = '{"notes":[{"text":"written on computer A"}]}\n';
  const fromB = '{"notes":[{"text":"B"}]}\n';
  await save(a, fromA);
  await save(b, fromB);
  await pair.start('b');
  await pair.settled();
  const conflicts = await pair.conflicts();
  assert.ok(conflicts.length > 0, 'a conflict copy appears');
  for (const { file } of conflicts) assert.match(file, /^notes\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}\.json$/);
  const copy = await readFile(path.join(pair.folders[conflicts[0].side], conflicts[0].file), 'utf8');
  const kept = await readFile(path.join(a, 'notes.json'), 'utf8');
  assert.deepEqual([kept, copy].sort(), [fromA, fromB].sort(), 'one text is kept, the other is the copy');
});
