// A Bible's own text wherever the page shows it: its language, direction and alphabet, a face
// that has its letters (this machine has no Devanagari font of its own), and right-to-left
// labels kept apart from the English around them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { startPreview, inPage, closeChecked } from '../support/reader-page.mjs';

// A one-chapter Bible of Matthew with a heading over verse 1.
const bible = ({ id, name, lang, dir, book, heading, text }) => JSON.stringify({
  format: 1, id, name, short: name, lang, ...(dir && { dir }), copyright: '', license: '',
  books: [{ code: 'MAT', name: book, chapters: [[{ n: '1', t: text, h: [heading] }, { n: '2', t: text }]] }],
});
const HINDI = bible({ id: 'added-hin', name: 'पवित्र बाइबिल', lang: 'hi', book: 'मत्तय', heading: 'यीशु की वंशावली', text: 'अब्राहम की सन्तान दाऊद की सन्तान' });
const HEBREW = bible({ id: 'added-heb', name: 'Hebrew Bible', lang: 'he', dir: 'rtl', book: 'מתי', heading: 'תולדות', text: 'ספר תולדות ישוע' });
const at = { book: 'MAT', chapter: 1 };
const verses = (from, to) => ({ ...at, from, to });

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

async function openWith(id, text) {
  const page = await preview.open({ settings: { main: id, compare: false, at }, files: { [`bibles/${id}.json`]: text } });
  await inPage(page, (m, from) => {
    m.store.notes.save(from, { text: 'Two verses.' });
    m.store.studies.save({ id: 'one-step', title: 'One step', by: '', about: '', steps: [{ title: '', passages: [from], text: '', question: '' }] });
    m.app.refresh();
  }, verses('1', '2'));
  return page;
}

// The faces the browser drew an element's own text with, once the faces it asked for have loaded.
async function facesOf(page, cdp, selector) {
  await page.evaluate(() => document.fonts.ready);
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  assert.ok(nodeId, `${selector} is on the page`);
  const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
  return fonts.map((font) => font.familyName);
}

const marks = (page, selector) => page.$eval(selector, (e) => ({
  lang: e.closest('[lang]')?.lang, script: e.closest('[data-script]')?.dataset.script ?? null, direction: getComputedStyle(e).direction,
}));

test('a Devanagari Bible\'s text gets its language, its alphabet and a face with its letters everywhere it is shown', async () => {
  const page = await openWith('added-hin', HINDI);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const places = [
    ['a section heading', '.scripture h2', null],
    ['the bar\'s place', '#place bdi', null],
    ['a note box\'s label', '.my-note b bdi', null],
    ['the verse tools\' place', '.tools .ref bdi', async () => page.click('.v[data-verse="1"]')],
    ['a book in the picker', '#cta-picker-MAT', async () => page.click('#cta-bar-place')],
    // a Bible's name has no language of its own, only its letters
    ['the Bible\'s name in "Your Bibles"', '.bible-entry:nth-of-type(3) summary bdi', async () => {
      await page.keyboard.press('Escape');
      await page.click('#cta-bar-settings');
    }, false],
    ['the Main Bible choice', '#main-bible', null, false],
    ['a note\'s label in the notes panel', '.note-entry b bdi', async () => {
      await page.keyboard.press('Escape');
      await page.click('#cta-bar-notes');
    }],
    ['a note\'s quote in the notes panel', '.note-entry .clip', null],
    ['a study passage\'s label', '.step-passage .link bdi', async () => {
      await page.click('#cta-bar-studies');
      await page.click('#cta-studies-study-one-step');
      await page.click('#cta-study-start');
    }],
    ['a study passage', '.step-passage .passage', null],
    ['a search hit\'s place', '.hits .hit b bdi', async () => {
      await page.fill('#query', 'अब्राहम');
      await page.press('#query', 'Enter');
      await page.waitForSelector('.hits .hit');
    }],
  ];
  for (const [name, selector, reach, marked = true] of places) {
    await reach?.();
    await page.waitForSelector(selector);
    if (marked) assert.deepEqual(await marks(page, selector), { lang: 'hi', script: 'devanagari', direction: 'ltr' }, name);
    assert.ok((await facesOf(page, cdp, selector)).includes('Noto Serif Devanagari'), `${name} is drawn without the Devanagari face`);
  }
  await closeChecked(page);
});

test('a right-to-left Bible\'s labels are isolated and its quotes run right to left, on the page and in copies', async () => {
  const page = await openWith('added-heb', HEBREW);
  const isolated = (selector) => page.$eval(selector, (e) => [e.textContent, getComputedStyle(e).unicodeBidi]);
  await page.click('#cta-bar-notes');
  assert.deepEqual(await isolated('.note-entry b bdi'), ['מתי 1:1–2', 'isolate']);
  assert.deepEqual(await marks(page, '.note-entry .clip'), { lang: 'he', script: 'hebrew', direction: 'rtl' });

  await page.click('#cta-notes-keep');
  const notesCopy = page.waitForEvent('download');
  await page.click('#cta-notes-readable');
  const notesHtml = await readFile(await (await notesCopy).path(), 'utf8');
  assert.match(notesHtml, /<h2><bdi lang="he" data-script="hebrew">מתי 1:1–2<\/bdi><\/h2><blockquote lang="he" dir="rtl" data-script="hebrew">ספר/);

  await page.click('#cta-bar-studies');
  await page.click('#cta-studies-study-one-step');
  const studyCopy = page.waitForEvent('download');
  await page.click('#cta-study-readable');
  const studyHtml = await readFile(await (await studyCopy).path(), 'utf8');
  assert.match(studyHtml, /<h2>1\. <bdi lang="he" data-script="hebrew">מתי 1:1–2<\/bdi><\/h2><h3><bdi lang="he" data-script="hebrew">מתי 1:1–2<\/bdi><\/h3><blockquote lang="he" dir="rtl" data-script="hebrew">1 ספר/);
  await page.click('#cta-study-start');
  assert.deepEqual(await isolated('.step-passage .link bdi'), ['מתי 1:1–2', 'isolate']);
  assert.deepEqual(await marks(page, '.step-passage .passage'), { lang: 'he', script: 'hebrew', direction: 'rtl' });
  await closeChecked(page);
});
