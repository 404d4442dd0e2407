// Back and forward in the browser preview: the places jumped to, the scroll place left, the
// buttons at the ends of the way, the keys, and chapter steps that are not steps back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const state = (page) => page.evaluate(() => ({
  place: document.getElementById('place').textContent,
  scroll: document.getElementById('page').scrollTop,
  back: document.getElementById('cta-bar-back').disabled,
  forward: document.getElementById('cta-bar-forward').disabled,
  open: document.querySelector('#page .v.is-open')?.dataset.verse,
}));

test('a typed reference and a picker choice are steps back and forward, the scroll place kept', async () => {
  const page = await preview.open({ width: 1200, height: 600, settings: { main: 'kjv', compare: false } });
  assert.deepEqual(await state(page), { place: 'Genesis 1', scroll: 0, back: true, forward: true, open: undefined });
  const scrolled = await page.$eval('#page', (area) => { area.scrollTop = 777; return area.scrollTop; });
  assert.equal(scrolled, 777);
  await page.fill('#query', 'John 3:16');
  await page.press('#query', 'Enter');
  assert.equal((await state(page)).place, 'John 3');
  await page.click('#cta-bar-place');
  await page.click('#cta-picker-PSA');
  await page.click('#cta-picker-chapter-23');
  assert.deepEqual(await state(page), { place: 'Psalms 23', scroll: 0, back: false, forward: true, open: undefined });

  await page.click('#cta-bar-back');
  const john = await state(page);
  assert.deepEqual([john.place, john.open, john.back, john.forward], ['John 3', '16', false, false]);
  await page.click('#cta-bar-back');
  const genesis = await state(page);
  assert.deepEqual([genesis.place, genesis.back, genesis.forward], ['Genesis 1', true, false]);
  assert.ok(Math.abs(genesis.scroll - scrolled) <= 2, `back at ${genesis.scroll} px, left at ${scrolled} px`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-bar-forward', 'the focus left the disabled button');

  await page.click('#cta-bar-forward');
  assert.equal((await state(page)).place, 'John 3');
  await page.click('#cta-bar-forward');
  assert.deepEqual(await state(page), { place: 'Psalms 23', scroll: 0, back: false, forward: true, open: undefined });
  await closeChecked(page);
});

test('Alt+Left and Alt+Right and the mouse\'s side buttons go back and forward; a chapter step is no step back', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  await page.fill('#query', 'Exodus 3');
  await page.press('#query', 'Enter');
  await page.click('#cta-bar-next');
  await page.focus('#page');
  await page.keyboard.press('ArrowRight');
  assert.equal((await state(page)).place, 'Exodus 5');
  await page.keyboard.press('Alt+ArrowLeft');
  assert.deepEqual(await state(page), { place: 'Genesis 1', scroll: 0, back: true, forward: false, open: undefined });
  await page.keyboard.press('Alt+ArrowRight');
  assert.equal((await state(page)).place, 'Exodus 5');
  const button = (n) => page.evaluate((n) => document.getElementById('page').dispatchEvent(
    new MouseEvent('mouseup', { button: n, bubbles: true, cancelable: true })), n);
  assert.equal(await button(3), false, 'the browser\'s own back is kept off');
  assert.equal((await state(page)).place, 'Genesis 1');
  await button(4);
  assert.equal((await state(page)).place, 'Exodus 5');
  await closeChecked(page);
});
