// A Bible's own footnotes and cross references on the reading page: the callers in the verses,
// the popup they open (pointer and keys, the focus given back, a right-to-left Bible), the cross
// references that go to their place, and the setting that hides the callers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked, inPage } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const popup = (page) => page.evaluate(() => {
  const shown = document.getElementById('note-popup');
  return shown && { text: shown.innerText.replace(/\s+/g, ' ').trim(), lang: shown.querySelector('p').lang,
    dir: getComputedStyle(shown.querySelector('p')).direction, label: shown.getAttribute('aria-label'), focus: shown.contains(document.activeElement) };
});
const focused = (page) => page.evaluate(() => document.activeElement.getAttribute('aria-label') ?? document.activeElement.id);

test('the KJV\'s margin notes: a caller after their word opens the note beside it; Escape or a press elsewhere closes it', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  await page.waitForSelector('.v[data-verse="4"] .note-call');
  const callers = await page.$$eval('#page .note-call', (all) => all.slice(0, 3).map((b) => [b.closest('.v').dataset.verse, b.getAttribute('aria-label'), b.textContent]));
  assert.deepEqual(callers, [['4', 'Note 1', '1'], ['5', 'Note 2', '2'], ['6', 'Note 3', '3']]);
  // The caller stands after "darkness", where the note was, and is not one of the verse's letters.
  const around = await inPage(page, async () => {
    const { lettersOf } = await import('/js/word-choice.js');
    const verse = document.querySelector('.v[data-verse="4"]');
    const caller = verse.querySelector('.note-call');
    return { before: caller.previousSibling.textContent.slice(-9), letters: lettersOf(verse) };
  });
  assert.equal(around.before, 'darkness.');
  assert.equal(around.letters, 'And God saw the light, that it was good: and God divided the light from the darkness.');

  await page.click('.v[data-verse="4"] .note-call');
  assert.deepEqual(await popup(page), { text: '1.4 the light from…: Heb. between the light and between the darkness',
    lang: 'en', dir: 'ltr', label: 'Note 1', focus: true });
  assert.equal(await page.$eval('#tools', (tools) => tools.hidden), true, 'the caller opens no verse tools');
  await page.keyboard.press('Escape');
  assert.equal(await popup(page), null);
  assert.equal(await focused(page), 'Note 1');

  // By the keys: Enter or Space opens; a press elsewhere closes, and the focus goes back to the caller.
  await page.focus('.v[data-verse="5"] .note-call');
  await page.keyboard.press('Enter');
  assert.equal((await popup(page))?.label, 'Note 2');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Space');
  assert.equal((await popup(page))?.label, 'Note 2');
  await page.mouse.click(5, 5);
  assert.equal(await popup(page), null);
  assert.equal(await focused(page), 'Note 2');
  // Tab goes on from the caller, as if the note stood there.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.deepEqual(await page.evaluate(() => [Boolean(document.getElementById('note-popup')), document.activeElement.dataset.verse]), [false, '6']);

  // A copy of the verse leaves the caller out.
  await page.click('.v[data-verse="4"]');
  await page.click('#cta-verse-copy');
  assert.match(await page.evaluate(() => navigator.clipboard.readText()), /^And God saw the light, that it was good: and God divided the light from the darkness\.\n/);

  await page.click('#cta-verse-close');
  await page.click('#cta-bar-settings');
  await page.click('#cta-settings-footnotes');
  assert.equal(await page.$$eval('#page .note-call', (all) => all.length), 0);
  await closeChecked(page);
});

// A right-to-left Bible whose verse 1 has a footnote with a quotation and a cross reference.
const hebrew = {
  format: 1, id: 'added-he', name: 'Hebrew', short: 'HE', lang: 'he', dir: 'rtl', copyright: '', license: '',
  books: [{ code: 'GEN', name: 'בראשית', chapters: [
    [{ n: '1', t: 'בראשית ברא אלהים', f: [
      { k: 'f', at: 6, r: '1:1', t: ['או: ', { q: 'בראשית' }, ' ', { qa: 'בתחלה' }] },
      { k: 'x', at: 16, r: '1:1', t: ['יוחנן 1:1'], x: [{ book: 'GEN', chapter: 2, from: '4', to: '4' }] },
    ] }],
    [{ n: '1', t: 'ויכלו' }, { n: '2', t: 'ויכל' }, { n: '3', t: 'ויברך' }, { n: '4', t: 'אלה תולדות' }],
  ] }],
};

test('a right-to-left Bible\'s note reads in its language and direction; its cross reference goes there and back', async () => {
  const page = await preview.open({ settings: { main: 'added-he', compare: false }, files: { 'bibles/added-he.json': JSON.stringify(hebrew) } });
  const callers = await page.$$eval('#page .note-call', (all) => all.map((b) => b.getAttribute('aria-label')));
  assert.deepEqual(callers, ['Note 1', 'Cross reference']);
  await page.click('.note-call[aria-label="Note 1"]');
  assert.deepEqual(await popup(page), { text: '1:1 או: בראשית בתחלה', lang: 'he', dir: 'rtl', label: 'Note 1', focus: true });
  assert.deepEqual(await page.$$eval('#note-popup em', (all) => all.map((em) => em.className)), ['quoted', 'other-reading']);

  await page.focus('.note-call[aria-label="Cross reference"]');
  await page.keyboard.press('Enter');
  const crossReference = await popup(page);
  assert.equal(crossReference.text, '1:1 בראשית 2:4');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'xref', 'the focus is on the place it names');
  await page.keyboard.press('Enter');
  const there = await page.evaluate(() => ({ place: document.getElementById('place').textContent,
    open: document.querySelector('#page .v.is-open')?.dataset.verse, popup: Boolean(document.getElementById('note-popup')) }));
  assert.deepEqual(there, { place: 'בראשית 2', open: '4', popup: false });
  await page.click('#cta-bar-back');
  assert.equal(await page.$eval('#place', (place) => place.textContent), 'בראשית 1');
  await closeChecked(page);
});

test('chosen words with a Strong\'s number show the original word and its entry, and find every verse that has it', async () => {
  const page = await preview.open({ settings: { main: 'kjv', compare: false } });
  // "beginning" in Genesis 1:1, as a drag over it would choose it.
  await inPage(page, (m) => m.app.openTools({ from: '1', words: { bible: 'kjv', start: 7, end: 16, quote: 'beginning' } }));
  await page.click('#cta-word-original');
  await page.waitForSelector('#original .entry');
  const shown = await page.$eval('#original', (region) => ({
    focused: region === document.activeElement, label: region.getAttribute('aria-label'),
    heading: region.querySelector('h3').textContent, word: region.querySelector('h3 [lang]').dir,
    entry: region.querySelector('p').textContent,
  }));
  assert.deepEqual(shown, { focused: true, label: 'Original words', heading: 'H7225 ראשׁית rê\'shîyth', word: 'rtl',
    entry: 'From the same as H7218; the first, in place, time, order or rank (specifically a firstfruit): - beginning, chief (-est), first (-fruits, part, time), principal thing.' });
  await page.click('#cta-original-find-H7225');
  await page.waitForFunction(() => /verses? in/.test(document.querySelector('#panel .status')?.textContent));
  const found = await page.evaluate(() => ({ status: document.querySelector('#panel .status').textContent,
    first: document.querySelector('#cta-search-hit-1').innerText, marked: document.querySelector('#cta-search-hit-1 mark').textContent }));
  assert.deepEqual(found, { status: '48 verses in 19 books', first: 'Genesis 1:1\nIn the beginning God created the heaven and the earth.', marked: 'beginning' });

  // Words without numbers offer no original word; typed numbers are found in any spelling.
  // The "was" the translators added in Genesis 1:2 ("darkness *was* upon").
  await inPage(page, (m) => {
    const start = m.library.chapter('kjv', 'GEN', 1)[1].t.replaceAll('*', '').indexOf('darkness was') + 9;
    m.app.openTools({ from: '2', words: { bible: 'kjv', start, end: start + 3, quote: 'was' } });
  });
  await page.waitForSelector('#cta-verse-note');
  assert.equal(await page.$('#cta-word-original'), null);
  for (const [typed, status] of [['h7225', '48 verses in 19 books'], ['G0026', '106 verses in 24 books'], ['H99999', null]]) {
    await page.fill('#query', typed);
    await page.press('#query', 'Enter');
    await page.waitForFunction(() => !/Searching/.test(document.querySelector('#panel .status')?.textContent ?? 'Searching'));
    const said = await page.$eval('#panel .status', (line) => line.textContent);
    if (status) assert.equal(said, status, typed);
    else assert.match(said, /^Nothing found/, typed);
  }
  await closeChecked(page);
});
