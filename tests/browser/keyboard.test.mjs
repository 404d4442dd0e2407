// The reader by keys alone in the browser preview: where the focus goes and what the keys move.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked } from '../support/reader-page.mjs';
import { settledPage } from '../support/still.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.className);
const place = (page) => page.textContent('#place');

test('the chapter keys turn the chapter only from the page', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false, at: { book: 'GEN', chapter: 2 } } });
  await page.focus('#cta-bar-next');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual([await place(page), await focused(page)], ['Genesis 2', 'cta-bar-next']);
  await page.focus('#page .v[data-verse="1"]');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await place(page), 'Genesis 1');
  await closeChecked(page);
});

test('a panel takes the focus, comes first after the bar, F6 moves between the regions and closing gives the focus back', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  await page.focus('#cta-bar-notes');
  await page.keyboard.press('Enter');
  // once the panel is drawn, so a screen reader hears it open first
  await page.waitForFunction(() => document.activeElement.id === 'panel');
  await page.focus('#cta-bar-settings');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'cta-panel-close');
  const regions = [];
  for (let i = 0; i < 4; i += 1) {
    await page.keyboard.press('F6');
    regions.push(await page.evaluate(() => document.activeElement.id || `verse ${document.activeElement.dataset.verse}`));
  }
  // on the page, the verse where reading goes on
  assert.deepEqual(regions, ['cta-bar-place', 'verse 1', 'panel', 'cta-bar-place']);
  await page.keyboard.press('Shift+F6');
  assert.equal(await focused(page), 'panel');
  await page.evaluate(() => document.querySelector('#page .v[data-verse="20"]').scrollIntoView({ block: 'start' }));
  await page.keyboard.press('F6');
  await page.keyboard.press('F6');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.verse), '20', 'the first verse in view');
  await page.focus('#cta-panel-close');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'cta-bar-notes');
  await closeChecked(page);
});

test('a verse reached by Tab is scrolled out from under the verse tools', async () => {
  const page = await preview.open({ width: 800, height: 600, settings: { main: 'kjv', compare: false } });
  await page.focus('#page .v[data-verse="11"]');
  await page.keyboard.press('Enter');
  await page.focus('#page .v[data-verse="11"]');
  await page.keyboard.press('Tab'); // the open verse's next stop is its tools
  assert.equal(await page.evaluate(() => document.getElementById('tools').contains(document.activeElement)), true);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.verse), '11');
  await page.focus('#page .v[data-verse="12"]');
  // Verses and the callers of their notes, each in its turn.
  const reached = ['12'];
  while (reached.at(-1) !== '16') {
    await page.keyboard.press('Tab');
    await settledPage(page);
    const [verse, clear] = await page.evaluate(() => {
      const box = document.activeElement.getBoundingClientRect();
      return [document.activeElement.closest('.v')?.dataset.verse, box.bottom <= document.getElementById('tools').getBoundingClientRect().top];
    });
    assert.ok(clear, `the focus in verse ${verse} is under the tools`);
    if (reached.at(-1) !== verse) reached.push(verse);
  }
  assert.deepEqual(reached, ['12', '13', '14', '15', '16']);
  await closeChecked(page);
});

test('study steps and search put the focus where the reader goes on', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  await page.click('#cta-bar-studies');
  await page.click('#cta-studies-study-sample-sanctuary-2300');
  await page.click('#cta-study-start');
  assert.deepEqual([await focused(page), await page.textContent('#step-title')], ['step-title', 'The vision and the question']);
  await page.click('#cta-step-next');
  assert.deepEqual([await focused(page), await page.textContent('#step-title')], ['step-title', 'The same story told before']);
  await page.click('#cta-step-previous');
  assert.deepEqual([await focused(page), await page.textContent('#step-title')], ['step-title', 'The vision and the question']);
  // The passage box is a Tab stop that scrolls by keys.
  assert.equal(await page.$eval('.passage', (box) => box.tabIndex), 0);
  await page.fill('#query', 'sanctuary');
  await page.press('#query', 'Enter');
  await page.waitForSelector('#panel .hits li');
  assert.match(await focused(page), /^cta-search-hit-1\b/);
  await closeChecked(page);
});

test('"Choose words" on a verse with no words leaves the verse tools as they are', async () => {
  const bible = { format: 1, id: 'added-gap', name: 'Gap Bible', short: 'Gap', lang: 'en', copyright: '', license: '',
    books: [{ code: 'MAT', name: 'Matthew', chapters: [[{ n: '1', t: 'The book.' }, { n: '2', t: '' }]] }] };
  const page = await preview.open({ settings: { main: 'added-gap', compare: false, at: { book: 'MAT', chapter: 1 } },
    files: { 'bibles/added-gap.json': JSON.stringify(bible) } });
  await page.focus('#page .v[data-verse="2"]');
  await page.keyboard.press('Enter');
  await page.focus('#cta-verse-words');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.deepEqual([await page.textContent('#tools .ref'), await focused(page)], ['Matthew 1:2', 'cta-verse-words']);
  await closeChecked(page);
});

test('"Choose words" chooses words by keys, with the same note as a drag over them', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  await page.focus('#page .v[data-verse="1"]');
  await page.keyboard.press('Enter');
  await page.focus('#cta-verse-words');
  await page.keyboard.press('Enter');
  assert.equal(await focused(page), 'v');
  // "In the beginning God created": past two words, one letter on, then three words chosen.
  for (const key of ['Control+ArrowRight', 'Control+ArrowRight', 'ArrowRight', ...Array(3).fill('Shift+Control+ArrowRight')]) {
    await page.keyboard.press(key);
  }
  assert.equal(await place(page), 'Genesis 1'); // the arrows were the caret's, not the chapter's
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:1');
  await page.click('#cta-verse-pink');
  assert.deepEqual(await page.evaluate(async () => (await import('/js/store.js')).notes.list[0].words),
    { bible: 'kjv', start: 7, end: 28, quote: 'beginning God created' }); // as the drag over them stores it
  await closeChecked(page);
});

// "In the beginning God created" and a right-to-left verse of three words: onward is the arrow
// that points along the text on the screen, rightward in English and leftward in Hebrew.
const hebrew = JSON.stringify({ format: 1, id: 'added-he', name: 'Hebrew', short: 'HE', lang: 'he', dir: 'rtl', copyright: '', license: '',
  books: [{ code: 'GEN', name: 'בראשית', chapters: [[{ n: '1', t: 'בראשית ברא אלהים' }]] }] });

test('choosing words: the arrows move the way the text runs on the screen', async (t) => {
  const cases = [
    ['English', { main: 'kjv' }, {}, ['ArrowRight', 'ArrowLeft'], ['In', 'the', 'the', 'In', 'In', 'the, chosen']],
    ['Hebrew', { main: 'added-he' }, { 'bibles/added-he.json': hebrew }, ['ArrowLeft', 'ArrowRight'],
      ['בראשית', 'ברא', 'ברא', 'בראשית', 'בראשית', 'ברא, chosen']],
  ];
  for (const [name, settings, files, [onward, back], said] of cases) {
    await t.test(name, async () => {
      const page = await preview.open({ settings: { ...settings, compare: false, at: { book: 'GEN', chapter: 1 } }, files });
      await page.focus('#page .v[data-verse="1"]');
      await page.keyboard.press('Enter');
      await page.focus('#cta-verse-words');
      await page.keyboard.press('Enter');
      // by words: on twice, back twice to the start, on past the first word, then the next chosen
      const heard = [];
      for (const key of [onward, onward, back, back, onward, `Shift+Control+${onward}`]) {
        await page.keyboard.press(key.includes('+') ? key : `Control+${key}`);
        heard.push(await page.textContent('#heard'));
      }
      assert.deepEqual(heard, said);
      await page.keyboard.press('Enter');
      assert.equal(await page.textContent('#heard'), `Verse tools for “${said.at(-1).replace(', chosen', '')}”`);
      await closeChecked(page);
    });
  }
});
