// The window's own keys, typed as the reader's keyboard types them: F7, and the zoom keys and
// wheel. The reader runs on application data of this test's own, so the zoom it keeps reaches
// no other test.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const root = await mkdtemp(path.join(tmpdir(), 'reader-keys-'));
const env = { ...process.env, XDG_DATA_HOME: path.join(root, 'data') };
let reader = await startReader(binary, { env });
await reader.waitForPage();
after(async () => {
  await reader?.quit();
  await rm(root, { recursive: true, force: true });
});

const press = (...keys) => reader.press(...keys);

test('F7 leaves the reader running, and the page still takes its keys', async () => {
  await reader.script('document.getElementById("page").focus()');
  press('F7');
  press('Right');
  await reader.waitFor('return document.getElementById("place").textContent === "Genesis 2"', 'the next chapter');
  press('F7', 'Left');
  await reader.waitFor('return document.getElementById("place").textContent === "Genesis 1"', 'the chapter before');
});

// The page's zoom, seen from the page: its width in CSS pixels shrinks as the zoom grows.
const width = () => reader.script('return window.innerWidth');
async function zoomBecomes(level, unzoomed, what) {
  const expected = Math.round(unzoomed / level);
  for (let tries = 0; tries < 100 && Math.abs(await width() - expected) > 1; tries += 1) await sleep(50);
  assert.ok(Math.abs(await width() - expected) <= 1, `${what}: ${Math.round(unzoomed / await width() * 100)} %, not ${level * 100} %`);
}

test('Ctrl with + / − / 0 and Ctrl+wheel zoom the page, and the zoom is kept for the next start', async () => {
  const unzoomed = await width();
  const wheel = (button) => {
    const window = reader.window();
    execFileSync('xdotool', ['mousemove', '--window', window, '600', '400', 'keydown', 'ctrl', 'click', button, 'keyup', 'ctrl']);
  };
  const steps = [
    [() => press('ctrl+plus'), 1.1, 'Ctrl++'],
    [() => press('ctrl+equal'), 1.25, 'Ctrl+= (+ without Shift)'],
    [() => press('ctrl+KP_Add'), 1.5, 'Ctrl and the keypad\'s +'],
    [() => press('ctrl+minus'), 1.25, 'Ctrl+−'],
    [() => press('ctrl+KP_Subtract', 'ctrl+KP_Subtract', 'ctrl+KP_Subtract'), 0.9, 'Ctrl and the keypad\'s − three times'],
    [() => press('ctrl+0'), 1, 'Ctrl+0'],
    [() => wheel('4'), 1.1, 'Ctrl+wheel up'],
    [() => wheel('4'), 1.25, 'Ctrl+wheel up again'],
    [() => wheel('5'), 1.1, 'Ctrl+wheel down'],
  ];
  for (const [act, level, what] of steps) {
    act();
    await zoomBecomes(level, unzoomed, what);
  }
  await reader.quit();
  reader = await startReader(binary, { env });
  await reader.waitForPage();
  await zoomBecomes(1.1, unzoomed, 'after a new start');
  press('ctrl+0');
  await zoomBecomes(1, unzoomed, 'Ctrl+0 after a new start');
});

test('Alt+Left and Alt+Right go back and forward in the page, which the web view keeps', async () => {
  const place = () => reader.script('return document.getElementById("place").textContent');
  const isAt = (text, what) => reader.waitFor(`return document.getElementById("place").textContent === ${JSON.stringify(text)}`, what);
  const [start, address] = [await place(), await reader.script('return location.href')];
  await reader.script('const query = document.getElementById("query"); query.value = "John 3:16"; query.form.requestSubmit();');
  await reader.waitFor(`return document.getElementById("place").textContent !== ${JSON.stringify(start)}`, 'the typed reference');
  const john = await place();
  press('alt+Left');
  await isAt(start, 'the place before');
  press('alt+Right');
  await isAt(john, 'the reference again');
  press('alt+Left');
  await isAt(start, 'back again');
  await sleep(300); // the web view's own way back, had it taken the key, would have left by now
  assert.equal(await reader.script('return location.href'), address);
  assert.equal(await place(), start);
  // The mouse's forward (9) and back (8) buttons over the page.
  const side = (button) => execFileSync('xdotool', ['mousemove', '--window', reader.window(), '600', '400', 'click', button]);
  side('9');
  await isAt(john, 'forward by the mouse');
  side('8');
  await isAt(start, 'back by the mouse');
  assert.equal(await reader.script('return location.href'), address);
});
