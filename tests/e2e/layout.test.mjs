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

// A window 380 px wide as it is, and zoomed to 200 % by the reader's keys: 190 CSS px across.
const zoomTo = async (steps, width) => {
  if (steps) reader.press(...Array(Math.abs(steps)).fill(steps > 0 ? 'ctrl+plus' : 'ctrl+minus'));
  await reader.waitFor(`return innerWidth === ${width}`, `the page ${width} px wide`);
  await reader.inPage(untilStill);
};
const inReader = (body, arg) => reader.inPage(`const app = await import("/js/app.js"); ${body}`, arg);
const boxOf = (id) => reader.script('const r = document.getElementById(arguments[0]).getBoundingClientRect(); return { top: r.top, bottom: r.bottom, height: r.height }', id);

test('a narrow window, also zoomed to 200 %: the bar and the verse tools leave the page room, cut names end in an ellipsis, nothing scrolls sideways', async () => {
  await resize(380);
  await reader.script('const side = document.getElementById("cta-bar-compare"); if (side.getAttribute("aria-pressed") === "true") side.click()');
  for (const [steps, width] of [[0, 380], [5, 190]]) {
    await zoomTo(steps, width);
    const where = `at 380 px, zoomed to ${Math.round((380 / width) * 100)} %`;
    await inReader('await app.go({ book: "ACT", chapter: 28 })');
    await reader.inPage(untilStill);
    const sizes = await reader.script(`const place = document.getElementById("place"); const page = document.getElementById("page");
      return { height: innerHeight, bar: document.querySelector(".bar").getBoundingClientRect().bottom, document: document.documentElement.scrollWidth,
        page: page.scrollWidth - page.clientWidth, place: [place.clientWidth, getComputedStyle(place).textOverflow, document.getElementById("cta-bar-place").title] }`);
    assert.ok(sizes.bar <= sizes.height * 0.35, `${where}: the bar takes ${sizes.bar} px of ${sizes.height}`);
    assert.deepEqual([sizes.document, sizes.page], [width, 0], `${where}: the window or the page scrolls sideways: ${JSON.stringify(await overflow('#page'))}`);
    // "Machitidwe a Atumwi 28" (a chapter the sample lacks, but its name is shown) keeps a word's room, ends in an ellipsis, and is whole in the title
    assert.ok(sizes.place[0] >= 80, `${where}: the place has ${sizes.place[0]} px`);
    assert.deepEqual(sizes.place.slice(1), ['ellipsis', 'Machitidwe a Atumwi 28: choose a book and chapter'], where);

    // The query stops short of the box's buttons.
    await reader.script('const q = document.getElementById("query"); q.value = "Mulungu anati kuwala kukhale"; q.focus();');
    const query = await reader.script(`const r = (id) => document.getElementById(id).getBoundingClientRect();
      return { query: r("query").right, options: r("cta-search-options").left, width: r("query").width }`);
    assert.ok(query.query <= query.options && query.width >= 60, `${where}: the query is ${query.width} px wide and ends at ${query.query}, the button starts at ${query.options}`);

    // A typed reference opens its verse's tools, below the bar, at most half the window, leaving the verse seen.
    await reader.script('const q = document.getElementById("query"); q.value = "Danieli 8:14"; q.focus()');
    reader.press('Return');
    await reader.waitFor('return !document.getElementById("tools").hidden', 'the verse tools');
    await reader.inPage(untilStill);
    const [tools, verse] = [await boxOf('tools'), await reader.script('const r = document.querySelector("#page .v[data-verse=\'14\']").getBoundingClientRect(); return { top: r.top, bottom: r.bottom }')];
    assert.ok(tools.height <= sizes.height * 0.5 + 1, `${where}: the tools are ${tools.height} px of ${sizes.height}`);
    assert.ok(tools.top >= sizes.bar, `${where}: the tools cover the bar`);
    assert.ok(verse.top >= sizes.bar && verse.top < tools.top - 20, `${where}: the verse (${verse.top}…${verse.bottom}) is under the bar or the tools (${tools.top})`);
    await reader.script('document.getElementById("cta-verse-close").click(); document.getElementById("query").value = ""');

    // The search panel, and the Main Bible box cut with an ellipsis, its whole name the box's title.
    await reader.script('const q = document.getElementById("query"); q.value = "Mulungu"; q.focus()');
    reader.press('Return');
    await reader.waitFor('return document.querySelector("#panel .hits .hit") !== null', 'the hits');
    await panelInPlace();
    assert.deepEqual(await overflow('#panel-body'), { scrolls: 0, past: [] }, `search ${where}`);
    await press('cta-bar-settings');
    await reader.waitFor('return document.getElementById("main-bible") !== null', 'the settings panel');
    await panelInPlace();
    assert.deepEqual(await reader.script('const box = document.getElementById("main-bible"); return [getComputedStyle(box).textOverflow, box.title]'),
      ['ellipsis', 'Tsekulani Mawu a Mulungu mu Chichewa Chalero'], where);
    await press('cta-panel-close');
  }
  await zoomTo(-5, 380);
});
