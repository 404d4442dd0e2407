// The real window when its web process is killed (as the system does when memory runs out).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';
import { webProcesses } from '../support/processes.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const notes = path.join(process.env.XDG_DATA_HOME, 'org.velmora.BibleReader', 'library', 'notes.json');


test('a killed web process brings the same chapter back, with what the reader made', async () => {
  const reader = await startReader(binary, { attached: true });
  try {
    await reader.waitForPage();
    // A verse and colour no other test of the desktop uses, as they share one reader folder.
    await reader.script('document.querySelector(".v[data-verse=\'3\']").click()');
    await reader.waitFor('return document.getElementById("cta-verse-purple") !== null', 'the verse tools');
    await reader.script('document.getElementById("cta-verse-purple").click()');
    for (let tries = 0; !(await readFile(notes, 'utf8').catch(() => '')).includes('purple'); tries += 1) {
      assert.ok(tries < 200, 'the highlight was written');
      await sleep(100);
    }
    await reader.script('window.beforeTheKill = true');
    const place = await reader.script('return document.getElementById("place").textContent');

    const [web] = webProcesses(binary);
    assert.ok(web, 'a web process runs');
    process.kill(web, 'SIGKILL');
    await reader.waitFor('return !window.beforeTheKill && document.querySelector("#page > .sheet") !== null',
      'the page after the kill');
    assert.equal(await reader.script('return document.getElementById("place").textContent'), place);
    assert.equal(await reader.script('return document.querySelector(".v[data-verse=\'3\']").dataset.color ?? null'), 'purple');
    assert.notDeepEqual(webProcesses(binary), [web]);
  } finally {
    await reader.quit();
  }
});
