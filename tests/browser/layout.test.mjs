// The frame's layout at the window widths readers use: nothing runs out of its place and the
// window never scrolls sideways.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const widths = [380, 800, 1200, 1280];
const go = (page, book, chapter) => inPage(page, (m, [book, chapter]) => m.app.go({ book, chapter }), [book, chapter]);

test('no window width scrolls sideways, one Bible or two, whatever the pager says', async () => {
  for (const width of widths) {
    for (const compare of [false, true]) {
      const page = await preview.open({ width, settings: { main: 'nya', second: 'kjv', compare } });
      for (const [book, chapter] of [['GEN', 1], ['ACT', 27], ['SNG', 3], ['REV', 5]]) {
        await go(page, book, chapter);
        const sizes = await page.evaluate(() => {
          const area = document.getElementById('page');
          return { document: document.documentElement.scrollWidth, window: innerWidth, page: area.scrollWidth, room: area.clientWidth };
        });
        const where = `${book} ${chapter} at ${width} px${compare ? ', side by side' : ''}`;
        assert.ok(sizes.document <= sizes.window, `${where}: the document is ${sizes.document} px wide`);
        assert.ok(sizes.page <= sizes.room, `${where}: the page area is ${sizes.page} px wide in ${sizes.room}`);
      }
      await page.close();
    }
  }
});

// The visible box of an element's text (cut where the element clips it), and the boxes of
// everything else in the bar.
const PLACE_BOXES = () => {
  const box = (r) => ({ left: r.left, right: r.right, top: r.top, bottom: r.bottom });
  const span = document.getElementById('place');
  const range = document.createRange();
  range.selectNodeContents(span);
  const text = box(range.getBoundingClientRect());
  if (getComputedStyle(span).overflowX !== 'visible') {
    const clip = span.getBoundingClientRect();
    text.left = Math.max(text.left, clip.left);
    text.right = Math.min(text.right, clip.right);
  }
  const button = document.getElementById('cta-bar-place');
  const others = [...document.querySelectorAll('.bar > *')].filter((e) => e !== button && e.getClientRects().length)
    .map((e) => ({ id: e.id, ...box(e.getBoundingClientRect()) }));
  return { text, button: box(button.getBoundingClientRect()), others, whole: span.scrollWidth <= span.clientWidth };
};
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

test('the place button holds its text and never overlaps the bar\'s other controls', async () => {
  const places = [['ACT', 28, 'Machitidwe a Atumwi 28'], ['SNG', 8, 'Nyimbo ya Solomoni 8'], ['GEN', 1, 'Genesis 1']];
  for (const width of widths) {
    const page = await preview.open({ width, settings: { main: 'nya', compare: false } });
    for (const [book, chapter, name] of places) {
      await go(page, book, chapter);
      assert.equal(await page.textContent('#place'), name);
      const { text, button, others, whole } = await page.evaluate(PLACE_BOXES);
      const where = `${name} at ${width} px`;
      assert.ok(text.left >= button.left && text.right <= button.right, `${where}: the text runs out of its button`);
      for (const other of others) {
        assert.ok(!overlap(button, other), `${where}: the button overlaps ${other.id || 'the search box'}`);
        assert.ok(!overlap(text, other), `${where}: the text overlaps ${other.id || 'the search box'}`);
      }
      if (width >= 800) assert.ok(whole, `${where}: the text is cut though the bar has room`);
    }
    await page.close();
  }
});

test('the picker shows every book name whole', async () => {
  for (const width of widths) {
    const page = await preview.open({ width, settings: { main: 'nya', compare: false } });
    await page.click('#cta-bar-place');
    const cut = await page.$$eval('#picker .books .btn', (buttons) => buttons.filter((button) => {
      const range = document.createRange();
      range.selectNodeContents(button);
      const text = range.getBoundingClientRect();
      const box = button.getBoundingClientRect();
      return text.left < box.left || text.right > box.right || button.scrollWidth > button.clientWidth;
    }).map((button) => button.textContent));
    assert.deepEqual(cut, [], `at ${width} px`);
    await page.close();
  }
});

test('side by side, the notes under a verse each take a line of their own below both cells, at most 76ch wide', async () => {
  for (const width of widths) {
    const page = await preview.open({ width, settings: { main: 'nya', second: 'kjv', compare: true } });
    const rows = await inPage(page, (m) => {
      m.store.notes.save({ book: 'LEV', chapter: 16, from: '8', to: '8' }, { text: 'Two goats, two lots.' });
      m.app.go({ book: 'LEV', chapter: 16 });
      document.getElementById('cta-page-study-8').click();
      const row = document.getElementById('study-8').parentElement;
      const box = (e) => e.getBoundingClientRect();
      const [left, right] = [...row.querySelectorAll(':scope > .cell')].map(box);
      const notes = [...row.querySelectorAll(':scope > .study, :scope > .my-note')].map((note) => {
        const zero = note.appendChild(Object.assign(document.createElement('span'), { textContent: '0' }));
        const ch = box(zero).width;
        zero.remove();
        return { ...box(note).toJSON(), limit: 76 * ch };
      });
      return { row: box(row).toJSON(), cellsBottom: Math.max(left.bottom, right.bottom), notes };
    });
    const where = `at ${width} px`;
    assert.equal(rows.notes.length, 2, where);
    let above = rows.cellsBottom;
    for (const note of rows.notes) {
      assert.ok(note.top >= above, `${where}: a note is beside what comes before it`);
      assert.ok(Math.abs(note.left - rows.row.left) < 0.5, `${where}: a note does not start at the row's edge`);
      assert.ok(Math.abs(note.width - Math.min(rows.row.width, note.limit)) < 1, `${where}: a note is ${note.width} px wide`);
      above = note.bottom;
    }
    await page.close();
  }
});

test('a 380 px window zoomed to 200 % keeps the verse tools in the window and the notes panel\'s controls inside it', async () => {
  const page = await preview.open({ width: 190, height: 400, settings: { main: 'kjv', compare: false } });
  await inPage(page, (m) => m.store.notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { color: 'pink', text: 'Light', saved: true }));
  await page.click('#page .v[data-verse="3"]');
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
  const tools = await page.$eval('#tools', (bar) => {
    const box = bar.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
  });
  assert.equal(tools, true, 'the verse tools are inside the window');
  await page.keyboard.press('Escape');
  await page.click('#cta-bar-notes');
  await page.click('#cta-notes-keep');
  const past = await page.evaluate(() => [...document.querySelectorAll('#panel-body button, #panel-body input')]
    .filter((control) => control.getBoundingClientRect().right > document.getElementById('panel-body').getBoundingClientRect().right)
    .map((control) => control.id));
  assert.deepEqual(past, [], 'controls past the panel\'s edge');
  await page.close();
});
