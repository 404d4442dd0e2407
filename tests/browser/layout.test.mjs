// The frame's layout at the window widths readers use: nothing runs out of its place and the
// window never scrolls sideways.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage } from '../support/reader-page.mjs';
import { overflowIn } from '../support/overflow.mjs';
import { settledPage } from '../support/still.mjs';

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
      await settledPage(page);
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
    await settledPage(page);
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
  await settledPage(page);
  const tools = await page.$eval('#tools', (bar) => {
    const box = bar.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
  });
  assert.equal(tools, true, 'the verse tools are inside the window');
  await page.keyboard.press('Escape');
  await page.click('#cta-bar-notes');
  await page.click('#cta-notes-keep');
  await settledPage(page);
  const past = await page.evaluate(() => [...document.querySelectorAll('#panel-body button, #panel-body input')]
    .filter((control) => control.getBoundingClientRect().right > document.getElementById('panel-body').getBoundingClientRect().right)
    .map((control) => control.id));
  assert.deepEqual(past, [], 'controls past the panel\'s edge');
  await page.close();
});

// A long-named added Bible, a note, a highlight and a study whose step is taller than any panel.
const LONG_NAME = 'Biblia en Lenguaje Sencillo con los Libros Deuterocanónicos, edición de estudio';
const CROWDED = {
  'bibles/added-long.json': JSON.stringify({ format: 1, id: 'added-long', name: LONG_NAME, short: 'BLS', lang: 'es', copyright: '', license: '',
    books: [{ code: 'JHN', name: 'Juan', chapters: [[{ n: '1', t: 'En el principio era el Verbo' }]] }] }),
  'notes.json': JSON.stringify([
    { id: 'n1', updated: '2025-01-01T00:00:00.000Z', book: 'GEN', chapter: 1, from: '1', to: '3', color: 'yellow', saved: true, text: 'In the beginning.' },
  ]),
  'studies.json': JSON.stringify({ answers: {}, list: [{ id: 'tall', updated: '2025-01-01T00:00:00.000Z', title: 'A tall step', by: '', about: '',
    steps: [{ title: 'All of it', passages: [{ book: 'PSA', chapter: 119 }], text: 'Read slowly. '.repeat(80), question: 'What stays with you?' }] }] }),
};
const crowded = (width) => preview.open({ width, height: 700, settings: { main: 'nya', second: 'added-long', compare: true }, files: CROWDED });

test('nothing in a panel or in the Bibles dialog is wider than its box', async () => {
  const views = [
    ['settings', '#panel-body', (page) => page.click('#cta-bar-settings')],
    ['notes, highlights shown', '#panel-body', async (page) => { await page.click('#cta-bar-notes'); await page.click('#cta-notes-color'); }],
    ['notes, saved shown', '#panel-body', (page) => page.click('#cta-notes-saved')],
    ['studies', '#panel-body', (page) => page.click('#cta-bar-studies')],
    ['a study', '#panel-body', (page) => page.click('#cta-studies-study-tall')],
    ['a step', '#panel-body', (page) => page.click('#cta-study-start')],
    ['the study editor', '#panel-body', async (page) => { await page.click('#cta-step-cover'); await page.click('#cta-study-edit'); }],
    ['search', '#panel-body', async (page) => { await page.fill('#query', 'Mulungu'); await page.press('#query', 'Enter'); await page.waitForSelector('.hits .hit'); }],
    ['the Bibles dialog', '#bibles > .body', async (page) => { await page.click('#cta-bar-settings'); await page.click('#cta-settings-add'); await page.waitForSelector('#bibles-list li'); }],
    ['the Bibles dialog\'s header', '#bibles > header', null],
  ];
  for (const width of [380, 1200]) {
    const page = await crowded(width);
    for (const [name, box, reach] of views) {
      await reach?.(page);
      await settledPage(page);
      assert.deepEqual(await page.evaluate(overflowIn, box), { scrolls: 0, past: [] }, `${name} at ${width} px`);
    }
    await page.close();
  }
});

test('the study editor\'s hints are whole at every width: placeholders fit their boxes, the name\'s hint wraps below it', async () => {
  for (const width of [380, 1200]) {
    const page = await crowded(width);
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-study-tall');
    await page.click('#cta-study-edit');
    await settledPage(page);
    const hints = await page.evaluate(() => {
      const pen = document.createElement('canvas').getContext('2d');
      const cut = [...document.querySelectorAll('#panel-body [placeholder]')].filter((input) => {
        const style = getComputedStyle(input);
        pen.font = style.font;
        const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return room < Math.ceil(pen.measureText(input.placeholder).width);
      }).map((input) => input.id);
      const hint = document.getElementById(document.getElementById('study-by').getAttribute('aria-describedby'));
      return { cut, hint: hint?.textContent ?? null, whole: !hint || hint.scrollWidth <= hint.clientWidth };
    });
    assert.deepEqual(hints, { cut: [], hint: 'Leave empty to share without a name', whole: true }, `at ${width} px`);
    await page.close();
  }
});

test('the study progress bar keeps its height on a step taller than the panel', async () => {
  for (const width of [380, 1200]) {
    const page = await crowded(width);
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-study-tall');
    await page.click('#cta-study-start');
    await settledPage(page);
    const sizes = await page.evaluate(() => ({
      bar: document.querySelector('#panel-body progress').getBoundingClientRect().height,
      taller: document.getElementById('panel-body').scrollHeight > document.getElementById('panel-body').clientHeight,
    }));
    assert.deepEqual(sizes, { bar: 8, taller: true }, `at ${width} px`);
    await page.close();
  }
});

test('a shown Update button leaves the search box room for its placeholder', async () => {
  for (const width of [1200, 1280, 1341, 1400]) {
    const page = await preview.open({ width, settings: { main: 'nya', compare: false } });
    const room = await page.evaluate(() => {
      document.getElementById('cta-bar-update').hidden = false;
      const input = document.getElementById('query');
      const pen = document.createElement('canvas').getContext('2d');
      pen.font = getComputedStyle(input).font;
      return { box: input.clientWidth, words: Math.ceil(pen.measureText(input.placeholder).width) };
    });
    assert.ok(room.box >= room.words, `at ${width} px the box is ${room.box} px for ${room.words} px of placeholder`);
    await page.close();
  }
});
