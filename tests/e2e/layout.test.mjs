// The panels and the Bibles dialog in the real window (WebKit) at 380 and 1,200 px: nothing in
// them is wider than its box, and a downloaded Bible's "Read it" can be read.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startReader } from '../support/webdriver.mjs';
import { overflowIn } from '../support/overflow.mjs';
import { untilStill } from '../support/still.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const root = await mkdtemp(path.join(tmpdir(), 'reader-layout-'));
const env = { ...process.env, XDG_DATA_HOME: root };
const folder = path.join(root, 'org.velmora.BibleReader', 'library');
const LONG_NAME = 'Biblia en Lenguaje Sencillo con los Libros Deuterocanónicos, edición de estudio';
const bible = (id, name) => JSON.stringify({ format: 1, id, name, short: 'x', lang: 'es', copyright: '', license: '',
  books: [{ code: 'JHN', name: 'Juan', chapters: [[{ n: '1', t: 'En el principio era el Verbo' }]] }] });
let reader;

before(async () => {
  await mkdir(path.join(folder, 'bibles'), { recursive: true });
  await writeFile(path.join(folder, 'settings.json'), JSON.stringify({ colors: [], main: 'nya', second: 'added-long', compare: true,
    notes: true, updates: false, size: 19, font: 'serif', theme: 'light', lines: false, at: { book: 'GEN', chapter: 1 } }));
  await writeFile(path.join(folder, 'notes.json'), JSON.stringify([{ id: 'n1', updated: '2025-01-01T00:00:00.000Z',
    book: 'GEN', chapter: 1, from: '1', to: '3', color: 'yellow', saved: true, text: 'In the beginning.' }]));
  await writeFile(path.join(folder, 'bibles', 'added-long.json'), bible('added-long', LONG_NAME));
  // As if downloaded from the catalogue's first row, which then offers "Read it".
  await writeFile(path.join(folder, 'bibles', 'added-tel2017.json'), bible('added-tel2017', 'Telugu'));
  reader = await startReader(binary, { env });
  await reader.waitForPage();
});
after(async () => {
  await reader?.quit();
  await rm(root, { recursive: true, force: true });
});

function resize(width) {
  execFileSync('xdotool', ['windowsize', '--sync', reader.window(), String(width), '820']);
  return reader.waitFor(`return innerWidth === ${width}`, `a window ${width} px wide`);
}
const press = (id) => reader.script(`document.getElementById(arguments[0]).click()`, id);
const panelInPlace = () => reader.waitFor('return Math.abs(document.getElementById("panel").getBoundingClientRect().right - innerWidth) < 1',
  'the panel in place');
const overflow = async (selector) => {
  await reader.inPage(untilStill);
  return reader.script(`return (${overflowIn})(arguments[0])`, selector);
};

test('nothing in the panels or the Bibles dialog runs past its box, and "Read it" shows its words', async () => {
  for (const width of [380, 1200]) {
    await resize(width);
    await press('cta-bar-settings');
    await reader.waitFor('return document.getElementById("main-bible") !== null', 'the settings panel');
    await panelInPlace();
    assert.deepEqual(await overflow('#panel-body'), { scrolls: 0, past: [] }, `settings at ${width} px`);
    await press('cta-bar-notes');
    await press('cta-notes-color');
    await panelInPlace();
    assert.deepEqual(await overflow('#panel-body'), { scrolls: 0, past: [] }, `notes at ${width} px`);
    await press('cta-panel-close');

    await reader.script('import("/js/bibles-dialog.js").then(({ openBibles }) => openBibles())');
    await reader.waitFor('return document.getElementById("cta-get-tel2017") !== null', 'the Bibles dialog');
    assert.deepEqual(await overflow('#bibles > .body'), { scrolls: 0, past: [] }, `the dialog at ${width} px`);
    await reader.inPage(untilStill); // a button's colour half-way through its transition is not the one shown
    const [text, background] = await reader.script(`const style = getComputedStyle(document.getElementById("cta-get-tel2017"));
      return [style.color, style.backgroundColor];`);
    assert.notEqual(text, background, `"Read it" at ${width} px`);
    assert.equal(await reader.script('return document.getElementById("cta-get-tel2017").textContent'), 'Read it');
    await reader.script('document.getElementById("bibles").close()');
  }
});
