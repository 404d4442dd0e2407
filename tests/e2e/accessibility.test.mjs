// What a screen reader finds in the real window (read over AT-SPI, as Orca reads it), and the
// window's own keys: F7 and zoom. The reader runs on application data of this test's own, so
// the zoom it keeps reaches no other test.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const root = await mkdtemp(path.join(tmpdir(), 'reader-access-'));
// The test desktop keeps GTK's accessibility bridge off for every other test.
const { NO_AT_BRIDGE, ...desktop } = process.env;
const env = { ...desktop, XDG_DATA_HOME: path.join(root, 'data') };
let reader = await startReader(binary, { env });
await reader.waitForPage();
after(async () => {
  await reader?.quit();
  await rm(root, { recursive: true, force: true });
});

const title = 'Velmora Bible Reader';
const readerWindow = () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`],
  { encoding: 'utf8' }).trim().split('\n')[0];
// Keys typed into the window as the reader's keyboard types them.
const press = (...keys) => execFileSync('xdotool', ['windowfocus', '--sync', readerWindow(), 'key', ...keys]);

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
    const window = readerWindow();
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
