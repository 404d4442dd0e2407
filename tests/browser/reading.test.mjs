// The reading page in the browser preview with the built-in Bibles.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const one = { main: 'kjv', compare: false };
const state = (page) => page.evaluate(() => ({
  place: document.getElementById('place').textContent,
  previous: document.getElementById('cta-bar-previous').disabled,
  next: document.getElementById('cta-bar-next').disabled,
  pager: [...document.querySelectorAll('.pager > *')].map((e) => e.id || e.tagName),
}));

test('chapters follow each other across books, and the ends have no step', async () => {
  const page = await preview.open({ settings: one });
  assert.deepEqual(await state(page), { place: 'Genesis 1', previous: true, next: false, pager: ['SPAN', 'cta-page-next'] });
  await inPage(page, (m) => m.app.go({ book: 'EXO', chapter: 1 }));
  await page.click('#cta-bar-previous');
  assert.equal((await state(page)).place, 'Genesis 50');
  await page.focus('#page'); // the chapter keys are the page's
  await page.keyboard.press('ArrowRight');
  assert.equal((await state(page)).place, 'Exodus 1');
  await inPage(page, (m) => m.app.go({ book: 'REV', chapter: 22 }));
  assert.deepEqual(await state(page), { place: 'Revelation 22', previous: false, next: true, pager: ['cta-page-previous', 'SPAN'] });
  // Typing in the search box moves the caret, not the chapter.
  await page.fill('#query', 'abc');
  await page.focus('#query');
  await page.keyboard.press('ArrowLeft');
  assert.equal((await state(page)).place, 'Revelation 22');
  await page.close();
});

test('side by side, a verse only the second Bible has gets its own row', async () => {
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true, at: { book: '3JN', chapter: 1 } } });
  const rows = await page.evaluate(() => [...document.querySelectorAll('.row')].map((row) =>
    [...row.querySelectorAll('.cell')].map((cell) => cell.querySelector('.v')?.dataset.verse ?? cell.textContent)));
  assert.equal(rows.length, 15);
  assert.deepEqual(rows[14], ['Verse 15 is not in this Bible.', '15']);
  assert.deepEqual(rows[13], ['14', '14']);
  assert.equal(await page.getAttribute('#cta-bar-compare', 'aria-pressed'), 'true');
  await page.close();
});

// A chapter its source printed twice, in parts (verse 2 comes again after verse 3), beside the
// KJV's Genesis 1, as the main Bible and as the second.
test('side by side, every verse of a number used twice has a row, and the others line up as before', async () => {
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true, at: { book: 'GEN', chapter: 1 } } });
  await inPage(page, (m) => {
    const verses = [{ n: '1', t: 'one' }, { n: '2', t: 'two' }, { n: '3', t: 'three' }, { n: '2', t: 'two again' }];
    m.library.bibles.set('added-twice', { ...m.library.get('nya'), id: 'added-twice', short: 'Twice', added: true,
      books: [{ code: 'GEN', name: 'Genesis', chapters: [verses] }] });
  });
  // each cell as the KJV's verse number, the made-up verse's text, or "-" for none
  const rows = () => page.$$eval('.row', (found) => found.map((row) => [...row.querySelectorAll('.cell')].map((cell) => {
    const verse = cell.querySelector('.v');
    return !verse ? '-' : verse.dataset.bible === 'kjv' ? verse.dataset.verse : verse.textContent.replace(/^\d+\u00A0/, '');
  })));
  const cases = [
    ['second', { main: 'kjv', second: 'added-twice' }, [['1', 'one'], ['2', 'two'], ['3', 'three'], ['-', 'two again'], ['4', '-']], ['31', '-']],
    ['main', { main: 'added-twice', second: 'kjv' }, [['one', '1'], ['two', '2'], ['three', '3'], ['-', '4'], ['-', '5']], ['two again', '-']],
  ];
  for (const [side, change, start, end] of cases) {
    await inPage(page, (m, change) => { m.store.settings.save(change); m.app.refresh(); }, change);
    const shown = await rows();
    assert.deepEqual([shown.length, shown.slice(0, 5), shown.at(-1)], [32, start, end], side);
  }
  // a chapter without a number used twice has one row a number, each Bible's verse in it
  await inPage(page, (m) => { m.store.settings.save({ main: 'kjv', second: 'nya' }); m.app.refresh(); });
  const numbers = await page.$$eval('.row', (found) => found.map((row) => [...row.querySelectorAll('.v')].map((v) => v.dataset.verse)));
  assert.deepEqual(numbers, Array.from({ length: 31 }, (_, i) => [String(i + 1), String(i + 1)]));
  await page.close();
});

test('English texts among a right-to-left Bible\'s verses are marked English and left to right', async () => {
  const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: false } });
  await inPage(page, (m) => { for (const id of ['nya', 'kjv']) m.library.bibles.set(id, { ...m.library.get(id), dir: 'rtl' }); });
  const cases = [
    ['a verse the main Bible lacks', { main: 'kjv', second: 'nya', compare: true, at: { book: '3JN', chapter: 1 } }, null, '.absent'],
    ['the study-note button', { main: 'nya', compare: false, at: { book: 'DAN', chapter: 8 } }, null, '#cta-page-study-14'],
    ['the King James quotation of a study note', { main: 'nya', compare: false, at: { book: 'DAN', chapter: 8 } }, '#cta-page-study-14', '.study blockquote'],
  ];
  for (const [name, change, press, selector] of cases) {
    await inPage(page, (m, change) => { m.store.settings.save(change); m.app.refresh(); }, change);
    if (press) await page.click(press);
    const marked = await page.$eval(selector, (text) => [text.closest('[dir="rtl"]') !== null, text.lang, text.dir]);
    assert.deepEqual(marked, [true, 'en', 'ltr'], name);
  }
  await page.close();
});

test('a poetry verse is drawn line by line with its number in the first line', async () => {
  const page = await preview.open({ settings: { main: 'nya', compare: false, at: { book: 'PSA', chapter: 23 } } });
  const verse = await page.evaluate(() => {
    const v = document.querySelector('.v[data-verse="3"]');
    return { lines: [...v.querySelectorAll(':scope > .line')].map((l) => l.textContent), block: v.parentElement.className,
      title: document.querySelector('.psalm-title').textContent };
  });
  assert.deepEqual(verse.lines, ['3\u00a0amatsitsimutsa moyo wanga.', 'Amanditsogolera mʼnjira zachilungamo', 'chifukwa cha dzina lake.']);
  assert.equal(verse.block, 'poem');
  assert.equal(verse.title, 'Salimo la Davide.');
  await page.close();
});

test('notes colour, flag and follow their verses', async () => {
  const page = await preview.open({ settings: one });
  const drawn = await inPage(page, async (m) => {
    const at = (from, to) => ({ book: 'GEN', chapter: 1, from, to });
    m.store.notes.save(at('4', '4'), { color: 'blue' });
    await new Promise((resolve) => setTimeout(resolve, 5));
    m.store.notes.save(at('3', '5'), { color: 'yellow', saved: true, text: 'Light first.' });
    await new Promise((resolve) => setTimeout(resolve, 5));
    m.store.notes.save(at('4', '4'), { text: 'changed last' }); // the latest change gives the colour
    m.app.render();
    const v = (n) => document.querySelector(`.v[data-verse="${n}"]`);
    const box = document.querySelectorAll('.my-note')[1];
    return {
      colors: ['3', '4', '5', '6'].map((n) => v(n).dataset.color ?? null),
      flags: ['3', '4'].map((n) => Boolean(v(n).querySelector('.flag'))),
      box: box.textContent, boxAfter: box.previousElementSibling.lastElementChild?.previousSibling?.textContent ?? '',
      sixOpensBlock: v('6').parentElement.firstElementChild === v('6'),
      boxFollowsFive: box.previousElementSibling.contains(v('5')),
    };
  });
  assert.deepEqual(drawn.colors, ['yellow', 'blue', 'yellow', null]);
  assert.deepEqual(drawn.flags, [true, false]);
  assert.equal(drawn.box, 'Genesis 1:3–5 Light first.');
  assert.equal(drawn.boxFollowsFive, true);
  assert.equal(drawn.sixOpensBlock, true);
  await page.close();
});

// Chromium's own accessible name and description of the element `selector` finds.
async function heard(page, selector) {
  const client = await page.context().newCDPSession(page);
  const { root } = await client.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  const [node] = (await client.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false })).nodes;
  await client.detach();
  return [node.role.value, node.name?.value, node.description?.value];
}

test('a verse is heard as it is shown, then its place, its Bible side by side and what is marked on it', async () => {
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true } });
  await inPage(page, (m) => {
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { color: 'pink', saved: true });
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '2', to: '2', words: { bible: 'nya', start: 0, end: 5, quote: 'Dziko' } }, { text: 'Earth' });
  });
  await page.click('.v[data-verse="3"][data-bible="kjv"]');
  const verse = (n, bible) => `#page .v[data-verse="${n}"][data-bible="${bible}"]`;
  const cases = [
    [verse(1, 'kjv'), 'In the beginning God created the heaven and the earth.', 'Genesis 1:1, KJV, highlighted pink, bookmarked'],
    [verse(2, 'nya'), 'Dziko ', 'Genesis 1:2, Chichewa, has a note'],
    [verse(2, 'kjv'), 'And the earth ', 'Genesis 1:2, KJV'],
    [verse(3, 'kjv'), 'And God said, Let there be light: and there was light.', 'Genesis 1:3, KJV, verse tools open'],
    ['#cta-verse-copy', 'Copy', undefined],
  ];
  // A verse is read as the text it is, after its number (the words as shown, or beginning with
  // the words given), then what it says about itself; a button by its name.
  for (const [selector, name, description] of cases) {
    const [role, label, about] = await heard(page, selector);
    const isVerse = selector.includes('.v');
    const spoken = isVerse ? await page.$eval(selector, (verse) => verse.textContent.slice(verse.querySelector('.num').textContent.length)) : label;
    const said = spoken.replace(/\u00a0/g, ' '); // the number's space does not break the line
    assert.deepEqual([role, name.endsWith(' ') ? said.slice(0, name.length) : said, about],
      [isVerse ? 'article' : 'button', name, description], selector);
  }
  // A highlight changes the verse in place (so only it is painted again), and what is heard follows.
  await page.evaluate(() => { globalThis.shownVerse = document.querySelector('#page .v[data-verse="3"][data-bible="kjv"]'); });
  await page.click('#cta-verse-green');
  assert.equal(await page.evaluate(() => globalThis.shownVerse.isConnected), true);
  assert.equal((await heard(page, verse(3, 'kjv')))[2], 'Genesis 1:3, KJV, highlighted green, verse tools open');
  await page.click('#cta-verse-close');
  assert.equal((await heard(page, verse(3, 'kjv')))[2], 'Genesis 1:3, KJV, highlighted green');
  // One Bible: no Bible named; the verse is still one Tab stop, its number and words inside it,
  // and only its notes' callers are Tab stops of their own.
  await page.click('#cta-bar-compare');
  assert.equal((await heard(page, verse(1, 'kjv')))[2], 'Genesis 1:1, highlighted pink, bookmarked');
  assert.equal(await page.$$eval('#page .v [tabindex], #page .v button:not(.note-call)', (inner) => inner.length), 0);
  await page.close();
});

test('the place is kept when the look changes', async () => {
  const page = await preview.open({ settings: one });
  const heights = await inPage(page, (m) => {
    const page = document.getElementById('page');
    const verse = () => document.querySelector('.v[data-verse="20"]');
    page.scrollTop = verse().offsetTop - 100;
    const before = verse().getBoundingClientRect().top;
    m.store.settings.save({ theme: 'sepia' });
    m.app.refresh();
    return [before, verse().getBoundingClientRect().top, document.documentElement.dataset.theme];
  });
  assert.ok(Math.abs(heights[0] - heights[1]) <= 1, `verse 20 moved from ${heights[0]} to ${heights[1]}`);
  assert.equal(heights[2], 'sepia');
  await page.close();
});

test('Psalm 119 side by side opens at a verse deep in it, and the place holds as its other rows come and while the reader scrolls up', async () => {
  const at = { book: 'PSA', chapter: 119 };
  const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: true, at: { book: 'PSA', chapter: 117 } } });
  const seen = await inPage(page, async (m, place) => {
    m.store.notes.save({ ...place, from: '2', to: '2', words: { bible: 'kjv', start: 0, end: 7, quote: 'Blessed' } }, { text: 'Far above' });
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const box = document.getElementById('page');
    const top = (n) => document.querySelector(`.v[data-bible="kjv"][data-verse="${n}"]`).getBoundingClientRect().top;
    const view = box.getBoundingClientRect();
    m.app.go({ ...place, from: '150' });
    const first = { rows: document.querySelectorAll('.row').length, top: top('150') };
    const v = document.querySelector('.v[data-bible="kjv"][data-verse="150"]').getBoundingClientRect();
    const offCentre = Math.abs((v.top + v.bottom) / 2 - (view.top + view.bottom) / 2);
    await frame();
    await frame();
    const all = { rows: document.querySelectorAll('.row').length, top: top('150') };
    // Scrolling up by steps, a verse in view moves by the step and no more.
    const moves = [];
    while (box.scrollTop > 0) {
      const inView = [...document.querySelectorAll('.v[data-bible="kjv"]')].find((span) => span.getBoundingClientRect().top > view.top);
      const before = inView.getBoundingClientRect().top;
      const from = box.scrollTop;
      box.scrollTop -= 400;
      await frame();
      moves.push(inView.getBoundingClientRect().top - before - (from - box.scrollTop));
    }
    const highlighted = [...CSS.highlights.get('noted')].map((range) => range.startContainer.parentElement.closest('.v').dataset.verse);
    return { first, all, offCentre, moves, highlighted, numbers: [...document.querySelectorAll('.v[data-bible="kjv"]')].length };
  }, at);
  assert.ok(seen.first.rows < 176, `${seen.first.rows} rows drawn first`);
  assert.equal(seen.all.rows, 176);
  assert.ok(seen.offCentre < 40, `verse 150 is ${seen.offCentre}px off centre`);
  assert.ok(Math.abs(seen.all.top - seen.first.top) <= 1, `verse 150 moved from ${seen.first.top} to ${seen.all.top} as the rows came`);
  assert.ok(seen.moves.length > 10 && seen.moves.every((move) => Math.abs(move) <= 1), `moves while scrolling up: ${seen.moves}`);
  assert.deepEqual(seen.highlighted, ['2']);
  await page.close();
});

test('a typed reference opens its chapter with the verse centred and the tools open', async () => {
  const page = await preview.open({ settings: { main: 'nya', compare: true } });
  await page.fill('#query', 'Danieli 8:14');
  await page.press('#query', 'Enter');
  const shown = await page.evaluate(() => {
    const verse = document.querySelector('.v[data-verse="14"]');
    const box = document.getElementById('page').getBoundingClientRect();
    const v = verse.getBoundingClientRect();
    return { place: document.getElementById('place').textContent, open: verse.classList.contains('is-open'),
      ref: document.querySelector('#tools .ref').textContent, offCentre: Math.abs((v.top + v.bottom) / 2 - (box.top + box.bottom) / 2) };
  });
  assert.equal(shown.place, 'Danieli 8');
  assert.equal(shown.open, true);
  assert.equal(shown.ref, 'Danieli 8:14');
  assert.ok(shown.offCentre < 40, `verse 14 is ${shown.offCentre}px off centre`);
  await page.close();
});

test('swatches, own colours, Shift-click, the next-verse button and copying', async () => {
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true, at: { book: 'GEN', chapter: 1 } } });
  const verse = (n) => `.cell .v[data-bible="kjv"][data-verse="${n}"]`;
  await page.click(verse(2));
  await page.click('#cta-verse-yellow');
  assert.equal(await page.getAttribute(verse(2), 'data-color'), 'yellow');
  await page.click('#cta-verse-yellow');
  assert.equal(await page.getAttribute(verse(2), 'data-color'), null);
  assert.equal(await inPage(page, (m) => m.store.notes.list.length), 0);

  for (const color of ['#111111', '#222222', '#333333', '#444444', '#555555']) {
    await page.evaluate((value) => {
      const input = document.getElementById('custom-color');
      input.value = value;
      input.dispatchEvent(new Event('change'));
    }, color);
  }
  assert.deepEqual(await inPage(page, (m) => m.store.settings.colors), ['#555555', '#444444', '#333333', '#222222']);
  assert.equal(await page.getAttribute('#cta-verse-custom-555555', 'aria-pressed'), 'true');

  await page.click('#cta-verse-close');
  await page.click(verse(3));
  await page.click(verse(4), { modifiers: ['Shift'] });
  await page.click(verse(7), { modifiers: ['Shift'] });
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:3–7');
  await page.click(verse(2), { modifiers: ['Shift'] });
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:2–7');

  await inPage(page, (m) => m.app.openTools({ from: '1', to: '2' }));
  await page.click('#cta-verse-copy');
  await page.waitForFunction(() => document.querySelector('#cta-verse-copy').textContent === 'Copied');
  const two = await page.evaluate(() => navigator.clipboard.readText());
  const blocks = two.split('\n\n');
  assert.equal(blocks.length, 2);
  assert.match(blocks[0], /^1 In the beginning God created the heaven and the earth\. 2 And the earth was without form/);
  assert.match(blocks[0], /\nGenesis 1:1–2 \(King James Version\)$/);
  assert.match(blocks[1], /\nGenesis 1:1–2 \(Tsekulani Mawu a Mulungu mu Chichewa Chalero\)$/);

  await inPage(page, (m) => m.app.openTools({ from: '31' }));
  assert.equal(await page.$('#cta-verse-more'), null);
  await page.click('#cta-verse-copy');
  await page.waitForFunction(() => document.querySelector('#cta-verse-copy').textContent === 'Copied');
  assert.match(await page.evaluate(() => navigator.clipboard.readText()), /^And God saw every thing that he had made/);
  // the button that says "Copied" is a new one, and copies again
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#cta-verse-copy');
  await page.waitForFunction(async () => (await navigator.clipboard.readText()).startsWith('And God saw'));
  await page.close();
});

test('a Shift-click that also extends the text selection still chooses the whole verses', async () => {
  const page = await preview.open({ settings: one });
  // WebKit extends the selection from the last click on a Shift-click; Chromium does not, so
  // the press does it here as WebKit would.
  await page.evaluate(() => document.addEventListener('mousedown', (event) => {
    const text = (n) => document.querySelector(`.v[data-verse="${n}"]`).lastChild;
    if (event.shiftKey) getSelection().setBaseAndExtent(text('2'), 5, text('4'), 5);
  }, true));
  await page.click('.v[data-verse="2"]');
  await page.click('.v[data-verse="4"]', { modifiers: ['Shift'] });
  await page.waitForFunction(() => getSelection().isCollapsed || CSS.highlights.has('chosen'));
  const opened = await page.evaluate(() => ({ ref: document.querySelector('#tools .ref').textContent,
    open: [...document.querySelectorAll('.v.is-open')].map((v) => v.dataset.verse), words: CSS.highlights.has('chosen') }));
  assert.deepEqual(opened, { ref: 'Genesis 1:2–4', open: ['2', '3', '4'], words: false });
  await page.close();
});

test('the picker goes straight to one-chapter books and shows only the testaments a Bible has', async () => {
  const page = await preview.open({ settings: one });
  await page.click('#cta-bar-place');
  assert.deepEqual(await page.$$eval('#picker h3', (h) => h.map((e) => e.textContent)), ['Old Testament', 'New Testament']);
  await page.click('#cta-picker-OBA');
  assert.equal(await page.textContent('#place'), 'Obadiah 1');
  assert.equal(await page.evaluate(() => document.getElementById('picker').open), false);
  await page.click('#cta-bar-place');
  await page.click('#cta-picker-DAN');
  assert.equal(await page.textContent('#picker-title'), 'Daniel');
  await page.click('#cta-picker-chapter-8');
  assert.equal(await page.textContent('#place'), 'Daniel 8');

  await inPage(page, (m) => {
    const nt = { ...m.library.get('kjv'), id: 'added-nt', added: true };
    nt.books = nt.books.filter((b) => b.code === 'MAT' || b.code === 'JUD');
    m.library.bibles.set('added-nt', nt);
    m.store.settings.save({ main: 'added-nt' });
    m.app.refresh();
  });
  await page.click('#cta-bar-place');
  assert.deepEqual(await page.$$eval('#picker h3', (h) => h.map((e) => e.textContent)), ['New Testament']);
  await page.keyboard.press('Escape');
  await page.close();
});

test('Escape closes the verse tools first, focusing their verse, then the panel', async () => {
  const page = await preview.open({ settings: one });
  await inPage(page, (m) => m.app.showPanel('notes', 'My notes'));
  await page.click('.v[data-verse="5"]');
  await page.keyboard.press('Escape');
  const first = await page.evaluate(() => ({ tools: document.getElementById('tools').hidden,
    focus: document.activeElement.dataset.verse, panel: document.getElementById('panel').inert }));
  assert.deepEqual(first, { tools: true, focus: '5', panel: false });
  await page.focus('#cta-panel-close');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('panel').inert), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-bar-notes');
  await page.close();
});

// Where the mouse must be for the caret to land at the "|" of a marked text in a verse.
async function spot(page, n, bible, marked) {
  return page.evaluate(([n, bible, marked]) => {
    const verse = document.querySelector(`.v[data-verse="${n}"][data-bible="${bible}"]`);
    const text = marked.replace('|', '');
    const walker = document.createTreeWalker(verse, NodeFilter.SHOW_TEXT);
    let node;
    do node = walker.nextNode(); while (!node.data.includes(text) || node.parentElement.closest('.num'));
    const range = document.createRange();
    const offset = node.data.indexOf(text) + marked.indexOf('|');
    range.setStart(node, offset);
    range.setEnd(node, offset + 1);
    const box = range.getBoundingClientRect();
    return { x: box.left + 1, y: (box.top + box.bottom) / 2 };
  }, [n, bible, marked]);
}

async function dragOver(page, from, to) {
  const [a, b] = [await spot(page, ...from), await spot(page, ...to)];
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y);
  await page.mouse.up();
  await page.waitForFunction(() => !document.getElementById('tools').hidden);
}

test('dragged words open the tools on them, and a colour paints just those words', async () => {
  const page = await preview.open({ settings: one });
  await dragOver(page, ['1', 'kjv', 'beginn|ing'], ['1', 'kjv', 'cre|ated']);
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:1');
  assert.equal(await page.$('#cta-verse-more'), null); // only for whole verses
  await page.click('#cta-verse-pink');
  const saved = await inPage(page, (m) => ({ words: m.store.notes.list[0].words, painted: CSS.highlights.has('mark-pink'),
    verseColour: document.querySelector('.v[data-verse="1"]').dataset.color ?? null }));
  assert.deepEqual(saved, { words: { bible: 'kjv', start: 7, end: 28, quote: 'beginning God created' }, painted: true, verseColour: null });
  await page.close();
});

test('the verse tools never show an empty value as a word', async () => {
  const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: true } });
  const cases = [
    ['the last verse of a chapter, typed', async () => {
      await page.fill('#query', 'Genesis 1:31');
      await page.press('#query', 'Enter');
    }],
    ['a verse of a chapter only the second Bible has', () => inPage(page, (m) => m.app.go({ book: 'EXO', chapter: 1, from: '3' }))],
    ['dragged words', () => dragOver(page, ['1', 'nya', 'Pachiy|ambi'], ['1', 'nya', 'anal|enga'])],
  ];
  for (const [name, openTools] of cases) {
    await inPage(page, (m) => m.app.go({ book: 'GEN', chapter: 1 }));
    await openTools();
    const bar = await page.evaluate(() => document.getElementById('tools').textContent);
    assert.ok(bar.includes('Note'), `${name}: the tools are open`);
    assert.doesNotMatch(bar, /undefined|false|null/, name);
  }
  await page.close();
});

test('side by side, a drag that starts in the left Bible stays in it', async () => {
  const page = await preview.open({ settings: { main: 'kjv', second: 'nya', compare: true } });
  await dragOver(page, ['1', 'kjv', 'the hea|ven'], ['2', 'nya', 'Dziko| lapansi']);
  const place = await inPage(page, () => ({ side: document.getElementById('page').dataset.side,
    selected: getSelection().toString().includes('Dziko') }));
  assert.equal(place.side, 'first');
  assert.equal(place.selected, false);
  assert.match(await page.textContent('#tools .ref'), /^Genesis 1:1/);
  await page.close();
});

// What a highlight paints, one entry per text piece: the Bible of its verse, "number" or "outside".
const painted = (page, name) => page.evaluate((name) => [...(CSS.highlights.get(name) ?? [])].flatMap((range) => {
  const root = range.commonAncestorContainer;
  const walker = document.createTreeWalker(root.nodeType === Node.TEXT_NODE ? root.parentNode : root, NodeFilter.SHOW_TEXT);
  const pieces = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const from = node === range.startContainer ? range.startOffset : 0;
    const to = node === range.endContainer ? range.endOffset : node.length;
    if (!range.intersectsNode(node) || to <= from) continue;
    pieces.push(node.parentElement.closest('.num') ? 'number' : node.parentElement.closest('.v')?.dataset.bible ?? 'outside');
  }
  return pieces;
}), name);

test('side by side, words over several verses paint only their own Bible, also after a restart', async () => {
  const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: true } });
  await dragOver(page, ['1', 'nya', 'anal|enga'], ['3', 'nya', 'Mul|ungu']);
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:1–3');
  const only = (pieces, what) => assert.deepEqual([...new Set(pieces)], ['nya'], what);
  only(await painted(page, 'chosen'), 'the chosen words');
  await page.click('#cta-verse-pink');
  only(await painted(page, 'mark-pink'), 'the highlight');
  await page.waitForFunction(() => import('/js/host.js').then(({ host }) => host.read('notes.json')).then((text) => text?.includes('pink')));
  await page.reload();
  await page.waitForSelector('#page > .sheet');
  only(await painted(page, 'mark-pink'), 'the highlight after a restart');
  await page.close();
});

test('a study note opens under its verse after a note changed only the other Bible\'s side', async () => {
  const at = { book: 'DAN', chapter: 8 };
  const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: true, at } });
  await inPage(page, (m, place) => {
    m.store.notes.save({ ...place, from: '14', to: '14', words: { bible: 'kjv', start: 0, end: 3, quote: 'And' } }, { text: 'Words on the right' });
  }, at);
  await page.click('#cta-page-study-14');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('study-14')?.closest('.row')?.querySelector('.v')?.dataset.verse,
    document.getElementById('cta-page-study-14').getAttribute('aria-expanded')]), ['14', 'true']);
  await page.close();
});

test('a typed text that is no reference opens the search panel and searches', async () => {
  const page = await preview.open({ settings: one });
  await page.fill('#query', 'Methuselah');
  await page.press('#query', 'Enter');
  await page.waitForFunction(() => document.querySelectorAll('#panel-body .hit').length > 0);
  assert.equal(await page.textContent('#panel-title'), 'Search');
  assert.equal(await page.evaluate(() => document.getElementById('panel').inert), false);
  await page.close();
});
