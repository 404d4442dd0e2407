// The reading page under a real pointer in the real window, moved and clicked by xdotool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';
import { untilStill } from '../support/still.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;
let offset; // screen point of the page's (0, 0)

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// The screen point of the page's (0, 0): where the page's pointer events say the pointer is
// after moves to two screen points, taken once both agree (a late event of an earlier move
// would give a wrong answer).
async function pageOrigin() {
  const seenAt = async (x, y) => {
    await reader.script('window.lastMove = null;');
    xdotool('mousemove', '--sync', x, y);
    const seen = await reader.waitFor('return window.lastMove', 'the pointer move');
    return { x: x - seen.x, y: y - seen.y };
  };
  for (let tries = 0; tries < 20; tries += 1) {
    const [a, b] = [await seenAt(400, 400), await seenAt(520, 450)];
    if (a.x === b.x && a.y === b.y) return a;
  }
  throw new Error('the pointer moves do not agree');
}

before(async () => {
  reader = await startReader(binary);
  await reader.waitForPage();
  // Text moves when the reading font arrives; points are measured after that.
  await reader.inPage(untilStill);
  const window = xdotool('search', '--onlyvisible', '--name', '^Velmora Bible Reader$').trim().split('\n')[0];
  xdotool('windowfocus', '--sync', window);
  await reader.script(`addEventListener('mousemove', (e) => { window.lastMove = { x: e.clientX, y: e.clientY }; });`);
  offset = await pageOrigin();
});
after(() => reader?.quit());

// A screen point on the first words of a verse of the main Bible, clear of its number.
async function onVerse(n) {
  const box = await reader.script(`const verse = [...document.querySelectorAll('.v')].find((v) => v.dataset.verse === arguments[0]);
    verse.scrollIntoView({ block: 'center' });
    const text = [...verse.childNodes].find((node) => node.nodeType === Node.TEXT_NODE && node.length > 8);
    const range = document.createRange();
    range.setStart(text, 2);
    range.setEnd(text, 6);
    const { left, right, top, bottom } = range.getBoundingClientRect();
    return { x: (left + right) / 2, y: (top + bottom) / 2 };`, n);
  return { x: Math.round(box.x + offset.x), y: Math.round(box.y + offset.y) };
}

const opened = () => reader.script(`return { ref: document.querySelector('#tools .ref')?.textContent ?? null,
  open: [...document.querySelectorAll('.v.is-open')].map((v) => v.dataset.verse), words: CSS.highlights.has('chosen'),
  collapsed: getSelection().isCollapsed }`);

const layout = (compare) => reader.inPage(`const [{ settings }, app] = await Promise.all([import('/js/store.js'), import('/js/app.js')]);
  settings.save({ compare: arg });
  app.refresh();`, compare);

for (const [name, compare, open] of [['one Bible', false, ['2', '3', '4']], ['side by side', true, ['2', '2', '3', '3', '4', '4']]]) {
  test(`${name}: a click on verse 2 and a Shift-click on verse 4 choose the whole verses 2 to 4`, async () => {
    await layout(compare);
    const two = await onVerse('2');
    xdotool('mousemove', '--sync', two.x, two.y, 'click', '1');
    await reader.waitFor('return document.querySelector("#tools .ref")?.textContent === "Genesis 1:2"', 'the tools on verse 2');
    const four = await onVerse('4');
    xdotool('mousemove', '--sync', four.x, four.y, 'keydown', 'shift', 'click', '1', 'keyup', 'shift');
    await reader.waitFor('return document.querySelector("#tools .ref")?.textContent === "Genesis 1:2–4"', 'the tools on verses 2 to 4');
    await sleep(300); // the release handler runs after a zero delay and may reopen the tools
    assert.deepEqual(await opened(), { ref: 'Genesis 1:2–4', open, words: false, collapsed: true });
  });
}

test('a click on a note\'s caller opens the note beside it, Escape closes it and gives the caller back the focus', async () => {
  await reader.inPage(`const [{ settings }, app] = await Promise.all([import('/js/store.js'), import('/js/app.js')]);
    settings.save({ main: 'kjv', compare: false, at: { book: 'GEN', chapter: 1 } });
    app.refresh();`);
  await reader.waitFor(`return document.querySelector('.v[data-verse="4"] .note-call')`, 'the KJV\'s notes');
  const box = await reader.script(`const caller = document.querySelector('.v[data-verse="4"] .note-call');
    caller.scrollIntoView({ block: 'center' });
    const { left, right, top, bottom } = caller.getBoundingClientRect();
    return { x: (left + right) / 2, y: (top + bottom) / 2 };`);
  await reader.inPage(untilStill);
  xdotool('mousemove', '--sync', Math.round(box.x + offset.x), Math.round(box.y + offset.y), 'click', '1');
  await reader.waitFor(`return document.getElementById('note-popup')`, 'the note');
  const shown = await reader.script(`const popup = document.getElementById('note-popup');
    const caller = document.querySelector('.v[data-verse="4"] .note-call').getBoundingClientRect();
    const box = popup.getBoundingClientRect();
    return { text: popup.textContent, beside: Math.abs(box.top - caller.bottom) < 12 || Math.abs(box.bottom - caller.top) < 12,
      tools: !document.getElementById('tools').hidden };`);
  assert.deepEqual(shown, { text: '1.4 the light from…: Heb. between the light and between the darkness', beside: true, tools: false });
  xdotool('key', 'Escape');
  await reader.waitFor(`return !document.getElementById('note-popup')`, 'the note closed');
  assert.equal(await reader.script(`return document.activeElement.getAttribute('aria-label')`), 'Note 1');
});
