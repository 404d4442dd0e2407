// The studies panel in the browser preview: the sample study of the first start, answers,
// the editor, offered studies and printing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const open = () => preview.open({ settings: { main: 'kjv', compare: false } });

const title = (page) => page.textContent('#panel-title');
const says = (page) => page.$eval('#say', (line) => [line.textContent, line.classList.contains('error')]);
const focused = (page) => page.evaluate(() => document.activeElement.id);
const sample = 'cta-studies-study-sample-sanctuary-2300';

test('answers are saved as they are typed and are there after a reload', async () => {
  const page = await open();
  await page.click('#cta-bar-studies');
  assert.equal(await title(page), 'Bible studies');
  assert.match(await page.textContent(`#${sample}`), /^The cleansing of the sanctuary6 steps$/);
  await page.click(`#${sample}`);
  assert.equal(await page.textContent('#cta-study-start'), 'Start');
  await page.click('#cta-study-start');
  assert.equal(await title(page), 'Step 1 of 6');
  assert.equal(await page.textContent('#place'), 'Daniel 8'); // the page went to the step's first passage
  assert.equal(await page.isDisabled('#cta-step-previous'), true);
  await page.click('#cta-step-next');
  await page.locator('#answer').pressSequentially('Two witnesses');
  const stored = () => page.evaluate(async () => (await import('/js/host.js')).host.read('studies.json'));
  while (!(await stored()).includes('Two witnesses')); // the last keystroke's write has landed

  await page.reload();
  await page.waitForSelector('#page > .sheet');
  await page.click('#cta-bar-studies');
  assert.match(await page.textContent(`#${sample}`), /1 done$/);
  await page.click(`#${sample}`);
  assert.equal(await page.textContent('#cta-study-start'), 'Continue');
  await page.click('#cta-study-start');
  assert.equal(await title(page), 'Step 2 of 6');
  assert.equal(await page.inputValue('#answer'), 'Two witnesses');
  await closeChecked(page);
});

test('the editor reads its "Verses" fields and refuses what it cannot read', async () => {
  const page = await open();
  await page.click('#cta-bar-studies');
  await page.click('#cta-studies-new');
  assert.deepEqual([await title(page), await focused(page)], ['Write a study', 'study-name']);
  await page.fill('#study-name', 'Day of Atonement');
  await page.click('#cta-study-save');
  assert.deepEqual(await says(page), ['Add a heading, verses or text to the first step.', true]);
  assert.equal(await title(page), 'Write a study');

  await page.fill('#step-0-verses', 'Danieli 8:14; xyz');
  await page.click('#cta-study-step');
  assert.equal(await focused(page), 'step-1-title');
  await page.fill('#step-1-verses', 'Levitiko 16:29-30');
  await page.click('#cta-study-save');
  assert.equal(await page.textContent('#step-0-verses-error'),
    '“xyz” was not understood. Write it like “Danieli 8:14”, with “;” between places.');
  assert.equal(await page.getAttribute('#step-0-verses', 'aria-invalid'), 'true');
  await page.locator('#step-0-verses').press('Backspace');
  assert.equal(await page.isHidden('#step-0-verses-error'), true);

  await page.fill('#step-0-verses', 'Danieli 8:14');
  await page.click('#cta-step-1-up'); // moving a step takes its verses along
  assert.deepEqual([await page.inputValue('#step-0-verses'), await page.inputValue('#step-1-verses')], ['Levitiko 16:29-30', 'Danieli 8:14']);
  await page.click('#cta-study-save');
  assert.deepEqual(await says(page), ['The study was saved.', false]);
  assert.equal(await title(page), 'Bible study');
  assert.deepEqual(await page.$$eval('#panel-body .steps li', (items) => items.map((item) => item.textContent)),
    ['Leviticus 16:29–30', 'Daniel 8:14']);
  assert.equal(await page.$('#panel-body .quiet:not(p:last-child)'), null); // no author line

  await page.click('#cta-study-edit');
  assert.equal(await title(page), 'Edit study');
  assert.equal(await page.inputValue('#step-1-verses'), 'Daniel 8:14');
  await closeChecked(page);
});

test('an offered study is added, or replaces the stored copy keeping its answers', async () => {
  const page = await open();
  const offer = (study) => page.evaluate(async (offered) => (await import('/js/studies-panel.js')).openStudies({ offered }), study);
  const steps = [{ title: '', passages: [{ book: 'DAN', chapter: 8, from: '14', to: '14' }], text: '', question: '' }];
  await offer({ id: 'study-new-one', updated: '2025-01-01T10:00:00.000Z', title: 'New one', by: 'Ann', about: '', steps });
  assert.equal(await title(page), 'Add this study?');
  assert.equal(await page.textContent('#cta-study-add'), 'Add this study');
  await page.click('#cta-study-cancel');
  assert.equal(await page.$('#cta-studies-study-study-new-one'), null);

  await page.click(`#${sample}`);
  await page.click('#cta-study-start');
  await page.fill('#answer', 'mine');
  await page.click('#cta-step-next');
  const stored = await page.evaluate(async () => (await import('/js/store.js')).studies.get('sample-sanctuary-2300'));
  await offer({ ...stored, title: 'Renamed' });
  assert.equal(await page.textContent('#cta-study-add'), 'Replace my copy');
  assert.equal(await page.textContent('#panel-body p.quiet'), 'You already have this study. Your answers will be kept.');
  assert.equal(await page.$$eval('#panel-body .steps .done', (marks) => marks.length), 1);
  await page.click('#cta-study-add');
  assert.deepEqual(await says(page), ['The study was added.', false]);
  assert.equal(await page.textContent('#panel-body h3'), 'Renamed');
  assert.equal(await page.textContent('#cta-study-start'), 'Continue');
  await closeChecked(page);
});

test('a passage from the verse tools goes into a new or an existing study', async () => {
  const page = await open();
  await page.evaluate(async () => (await import('/js/app.js')).go({ book: 'DAN', chapter: 8, from: '13', to: '14' }));
  await page.click('#cta-verse-study');
  assert.equal(await title(page), 'Add to a study');
  assert.equal(await page.textContent('#panel-body p'), 'Where should Daniel 8:13–14 go?');
  await page.click('#cta-add-sample-sanctuary-2300');
  assert.deepEqual([await title(page), await focused(page)], ['Edit study', 'step-6-title']);
  assert.equal(await page.inputValue('#step-6-verses'), 'Daniel 8:13–14');
  await page.click('#cta-study-stop'); // the new step was stored already
  assert.equal(await page.$$eval('#panel-body .steps li', (items) => items.at(-1).textContent), 'Daniel 8:13–14');
  await closeChecked(page);
});

test('a printed study fills the print sheet only while it prints; the readable copy keeps answers', async () => {
  const page = await open();
  await page.evaluate(() => {
    window.print = () => {
      window.printed = {
        printing: document.documentElement.classList.contains('is-printing'),
        title: document.title,
        headings: [...document.querySelectorAll('#print h1, #print h2')].map((h) => h.textContent),
        lines: document.querySelectorAll('#print .lines').length,
      };
      dispatchEvent(new Event('afterprint'));
    };
  });
  await page.click('#cta-bar-studies');
  await page.click(`#${sample}`);
  await page.click('#cta-study-goto-1');
  await page.fill('#answer', 'It was cast down');
  await page.click('#cta-step-cover');
  await page.click('#cta-study-print');
  await page.waitForFunction(() => window.printed); // the print starts a moment after the press
  const printed = await page.evaluate(() => window.printed);
  assert.deepEqual({ ...printed, headings: printed.headings.slice(0, 2) },
    { printing: true, title: 'The cleansing of the sanctuary', headings: ['The cleansing of the sanctuary', '1. The vision and the question'], lines: 6 });
  assert.deepEqual(await page.evaluate(() => [document.title, document.getElementById('print').childElementCount,
    document.documentElement.classList.contains('is-printing')]), ['Daniel 8 · Velmora Bible Reader', 0, false]);

  const download = page.waitForEvent('download');
  await page.click('#cta-study-readable');
  const copy = await download;
  assert.equal(copy.suggestedFilename(), 'The cleansing of the sanctuary.html');
  const html = await (await import('node:fs/promises')).readFile(await copy.path(), 'utf8');
  assert.match(html, /^<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>The cleansing of the sanctuary<\/title><style>/);
  assert.match(html, /<b>What has happened to the sanctuary before the promise of verse 14 is given\?<\/b><\/p><p class="text">It was cast down<\/p>/);
  assert.equal(html.match(/class="lines"/g).length, 5);
  assert.doesNotMatch(html, /<link|<script/);
  await closeChecked(page);
});

test('studies from several files are offered in turn, each once the one before is answered', async () => {
  const page = await open();
  const steps = [{ title: 'One', passages: [], text: 'Read.', question: '' }];
  await page.evaluate(async (list) => {
    const { openStudies } = await import('/js/studies-panel.js');
    for (const offered of list) openStudies({ offered });
  }, ['a', 'b', 'c'].map((id) => ({ id: `study-${id}`, updated: '2025-01-01T10:00:00.000Z', title: `Study ${id}`, by: '', about: '', steps })));
  const offered = () => page.textContent('#panel-body h3');
  assert.equal(await offered(), 'Study a');
  await page.click('#cta-study-cancel');
  assert.equal(await offered(), 'Study b');
  await page.click('#cta-study-add');
  assert.deepEqual([await title(page), await offered()], ['Add this study?', 'Study c']);
  await page.click('#cta-study-cancel');
  assert.equal(await title(page), 'Bible studies');
  const kept = await page.evaluate(async () => (await import('/js/store.js')).studies.list.map((study) => study.id).filter((id) => id.startsWith('study-')));
  assert.deepEqual(kept, ['study-b']);
  await closeChecked(page);
});

test('"Continue" goes to the last step when the step it was at is gone', async () => {
  const step = (n) => ({ title: `Step ${n}`, passages: [], text: '', question: '' });
  const study = { id: 'three', updated: '2025-01-01T10:00:00.000Z', title: 'Three', by: '', about: '', steps: [step(1), step(2), step(3)] };
  const cases = [
    ['a step removed in the editor', { list: [study], answers: { three: { at: 2, steps: { 0: { text: '', done: true } } } } }, true],
    ['a stored place past the end', { list: [study], answers: { three: { at: 9, steps: { 0: { text: '', done: true } } } } }, false],
  ];
  for (const [name, stored, removeLast] of cases) {
    const page = await preview.open({ settings: { main: 'kjv', compare: false }, files: { 'studies.json': JSON.stringify(stored) } });
    if (removeLast) {
      const at = await page.evaluate(async () => {
        const { studies } = await import('/js/store.js');
        const saved = studies.get('three');
        studies.save({ ...saved, steps: saved.steps.slice(0, 2) });
        return studies.answer('three').at;
      });
      assert.equal(at, 1, name);
    }
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-study-three');
    await page.click('#cta-study-start');
    const last = removeLast ? 'Step 2 of 2' : 'Step 3 of 3';
    assert.equal(await title(page), last, name);
    await closeChecked(page);
  }
});

test('a passage the main Bible lacks is named as missing in the printed study and the readable copy', async () => {
  const study = { id: 'gaps', updated: '2025-01-01T10:00:00.000Z', title: 'Gaps', by: '', about: '', steps: [
    { title: 'A verse only some have', passages: [{ book: '3JN', chapter: 1, from: '15', to: '15' }], text: '', question: '' },
    { title: 'Past the chapter\'s end', passages: [{ book: 'JHN', chapter: 3, from: '40', to: '41' }], text: '', question: '' },
  ] };
  const page = await preview.open({ settings: { main: 'kjv', compare: false }, files: { 'studies.json': JSON.stringify({ list: [study], answers: {} }) } });
  await page.evaluate(() => {
    window.print = () => {
      window.printed = [...document.querySelectorAll('#print h3 + *')].map((e) => [e.tagName, e.textContent]);
      dispatchEvent(new Event('afterprint'));
    };
  });
  await page.click('#cta-bar-studies');
  await page.click('#cta-studies-study-gaps');
  await page.click('#cta-study-print');
  await page.waitForFunction(() => window.printed); // the print starts a moment after the press
  const missing = [['P', 'Verse 15 is not in this Bible.'], ['P', 'Not in this Bible. Choose another Bible in Settings.']];
  assert.deepEqual(await page.evaluate(() => window.printed), missing);
  const download = page.waitForEvent('download');
  await page.click('#cta-study-readable');
  const html = await (await import('node:fs/promises')).readFile(await (await download).path(), 'utf8');
  for (const [, text] of missing) assert.ok(html.includes(`</h3><p class="quiet">${text}</p>`), text);
  assert.doesNotMatch(html, /<blockquote/);
  await closeChecked(page);
});
