// The window with a screen reader running, as a desktop tells it (the accessibility bus's
// ScreenReaderEnabled): WebKit moves a caret through the chapter, which the screen reader reads
// on from, and the arrows are the caret's; without one they step chapters.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const env = { ...process.env, XDG_DATA_HOME: mkdtempSync(path.join(tmpdir(), 'screen-reader-')) };

// What a desktop sets when its screen reader starts or stops.
const screenReader = (running) => execFileSync('gdbus', ['call', '--session', '-d', 'org.a11y.Bus', '-o', '/org/a11y/bus',
  '-m', 'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'ScreenReaderEnabled', `<${running}>`]);

const reader = await startReader(binary, { env });
await reader.waitForPage();
after(async () => {
  screenReader(false);
  await reader?.quit();
});

const place = () => reader.script('return document.getElementById("place").textContent');
// Where the caret is: its verse, its offset in its node, and whether it is a caret.
const caretScript = `const { anchorNode, anchorOffset, isCollapsed } = getSelection();
  const verse = (anchorNode?.nodeType === Node.ELEMENT_NODE ? anchorNode : anchorNode?.parentElement)?.closest('.v');
  const caret = verse ? JSON.stringify({ verse: verse.dataset.verse, offset: anchorOffset, isCollapsed }) : null;`;
const caret = async () => JSON.parse(await reader.script(`${caretScript} return caret;`));

// F6 from the bar until the focus is on a verse of the chapter, as a reader's keys bring it.
async function keysToVerse() {
  await reader.script('document.getElementById("cta-bar-place").focus()');
  for (let presses = 0; presses < 6; presses += 1) {
    reader.press('F6');
    await sleep(300);
    if (await reader.script('return document.activeElement.matches(".v")')) return;
  }
  throw new Error('F6 never reached a verse');
}

test('without a screen reader the arrows step chapters; with one the caret reads the chapter on', async () => {
  await keysToVerse();
  reader.press('Right');
  await reader.waitFor('return document.getElementById("place").textContent.endsWith(" 2")', 'the next chapter');
  reader.press('Left');
  await reader.waitFor('return document.getElementById("place").textContent.endsWith(" 1")', 'the chapter before');
  const chapter = await place();

  screenReader(true);
  await reader.waitFor(`return import('/js/caret-browsing.js').then((m) => m.caretBrowsing())`, 'caret browsing on');
  await keysToVerse();
  const start = await caret();
  assert.deepEqual([start?.offset, start?.isCollapsed], [0, true], 'the caret at the start of the verse the keys reached');
  reader.press('Right', 'Right', 'Right');
  await reader.waitFor(`${caretScript} return caret !== ${JSON.stringify(JSON.stringify(start))};`, 'the caret moved on');
  const before = JSON.stringify(await caret());
  reader.press('Down');
  await reader.waitFor(`${caretScript} return caret !== null && caret !== ${JSON.stringify(before)};`, 'the caret on the next line');
  assert.equal(await place(), chapter, 'the arrows moved the caret, not the chapter');
});

test('Enter opens the tools on the verse the caret read into, and on the words chosen by the caret', async () => {
  await keysToVerse();
  const first = (await caret()).verse;
  for (let presses = 0; presses < 8 && (await caret())?.verse === first; presses += 1) {
    reader.press('Down');
    await sleep(200);
  }
  const read = (await caret())?.verse;
  assert.ok(read && read !== first, 'the caret read on into another verse');
  reader.press('Return');
  await reader.waitFor(`return document.querySelector('.v.is-open')?.dataset.verse === '${read}'`, `the tools open on verse ${read}`);
  await reader.waitFor("return document.getElementById('tools').contains(document.activeElement)", 'the focus in the tools');

  await reader.script("document.getElementById('cta-verse-words').focus();");
  reader.press('Return');
  await reader.waitFor(`${caretScript} return JSON.parse(caret)?.verse === '${read}' && JSON.parse(caret).offset === 0;`, 'the caret at the start of the verse');
  reader.press('ctrl+Right', 'shift+ctrl+Right');
  await reader.waitFor('return /^\\s*\\S+$/.test(getSelection().toString())', 'a word chosen');
  const chosen = (await reader.script('return getSelection().toString()')).trim();
  reader.press('Return');
  await reader.waitFor("return document.activeElement.id === 'cta-verse-note'", 'the tools of the words');
  const quote = await reader.script("return document.getElementById('tools-words')?.textContent");
  assert.ok(quote?.length > 7 && chosen.startsWith(quote.slice(5, -1)), `the tools act on “${chosen}”: ${quote}`);
  reader.press('Escape');
});

test('a verse the focus is put on keeps it as the caret goes there: its tools are the next Tab stop', async () => {
  await reader.script("document.getElementById('query').value = 'Mulungu';");
  await reader.script("document.getElementById('query').focus();");
  reader.press('Return');
  await reader.waitFor("return document.activeElement.matches('.hit')", 'the first hit');
  reader.press('Return');
  await reader.waitFor("return document.activeElement.matches('#page .v.is-open')", 'the focus on the opened verse');
  await sleep(300);
  assert.ok(await reader.script("return document.activeElement.matches('#page .v.is-open')"), 'the focus stays on the verse');
  assert.ok((await caret())?.verse, 'the caret in the verse');
  reader.press('Tab');
  await reader.waitFor("return document.getElementById('tools').contains(document.activeElement)", 'the tools one Tab away');
  reader.press('Escape');
});
