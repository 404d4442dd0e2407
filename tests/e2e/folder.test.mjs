// A reader folder that has gone (a USB stick taken out) in the real window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile, access } from 'node:fs/promises';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const data = path.join(process.env.XDG_DATA_HOME, 'org.velmora.BibleReader');

test('a missing folder shows its view, and the standard folder can be taken instead', async () => {
  await mkdir(data, { recursive: true });
  const gone = path.join(process.env.XDG_CACHE_HOME, 'usb-stick', 'Bible Reader');
  await writeFile(path.join(data, 'folder.txt'), gone);
  const reader = await startReader(binary);
  try {
    await reader.waitForPage();
    assert.equal(await reader.script('return document.querySelector("#page h1").textContent'), 'Your folder was not found');
    assert.equal(await reader.script('return document.querySelector("#page .path").textContent'), gone);
    // The bar names the view, and nothing in it that needs the reading page can be pressed.
    assert.deepEqual(await reader.script(`return [document.getElementById("place").textContent,
      [...document.querySelectorAll(".bar button, .bar input")].filter((control) => !control.disabled).map((control) => control.id)]`),
    ['Your folder was not found', []]);
    await reader.script('document.getElementById("cta-folder-standard").click()');
    await reader.waitFor('return document.querySelector("#page .v") !== null', 'the reading page');
    await assert.rejects(access(path.join(data, 'folder.txt')));
  } finally {
    await reader.quit();
  }
});
