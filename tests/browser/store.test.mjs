// The store on the reading page in the browser preview: damaged own files at start, letting
// the write queue drain, and colours from the files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const stored = (page, name) => page.evaluate(async (file) => (await import('/js/host.js')).host.read(file), name);

test('an own file of the wrong shape stops the start with its message, and nothing is written after', async () => {
  const cases = [
    ['notes.json', '{}'],
    ['notes.json', '42'],
    ['notes.json', '"x"'],
    ['notes.json', '[1,"x",null]'],
    ['settings.json', '{"at":null}'],
  ];
  for (const [name, text] of cases) {
    const page = await preview.open({ files: { [name]: text } });
    const what = `${name} holding ${text}`;
    assert.equal(await page.textContent('#page h1'), 'The reader could not open', what);
    assert.equal(await page.textContent('#page p'), `${name} is damaged and could not be opened.`, what);
    await page.click('#cta-bar-next');
    await page.focus('#page');
    await page.keyboard.press('ArrowRight');
    await inPage(page, (m) => m.store.drain());
    assert.equal(await stored(page, 'settings.json'), name === 'settings.json' ? text : null, what);
    await page.close();
  }
});

test('draining the write queue waits for every queued write, also those queued meanwhile', async () => {
  const page = await preview.open();
  const seen = await inPage(page, async (m) => {
    const { host } = await import('/js/host.js');
    const write = host.write;
    let landed = 0;
    host.write = async (name, text) => {
      await new Promise((resolve) => setTimeout(resolve, 3));
      await write(name, text);
      landed += 1;
      if (landed === 1) m.store.settings.save({ size: 32 }); // a change while the queue drains
      if (name === 'notes.json') throw new Error('No space left on device');
    };
    const reports = [];
    m.store.trouble.report = (error) => reports.push(error.message);
    for (const size of [15, 17, 21, 24]) m.store.settings.save({ size });
    m.store.notes.save({ book: 'GEN', chapter: 1, from: '1', to: '1' }, { color: 'blue' });
    m.store.settings.save({ size: 28 });
    await m.store.drain();
    const atDrained = landed;
    await m.store.drain(); // nothing left: resolves at once
    return { atDrained, landed, reports, size: JSON.parse(await host.read('settings.json')).size };
  });
  // the sizes saved before the first write began join it
  assert.deepEqual(seen, { atDrained: 3, landed: 3, reports: ['No space left on device'], size: 32 });
  await page.close();
});

test('only colours the colour module knows are painted; others from the files are left out', async () => {
  const note = (id, from, color, words) => ({ id, updated: `2024-01-01T00:00:0${id.length}.000Z`, book: 'GEN', chapter: 1,
    from, to: from, color, ...(words && { words: { bible: 'kjv', start: 0, end: 2, quote: 'In' } }) });
  const bad = 'x); background-image:url(/nothing.png';
  const page = await preview.open({
    settings: { main: 'kjv', compare: false, colors: ['#123456', bad, 'yellow'] },
    files: { 'notes.json': JSON.stringify([note('a', '1', 'green'), note('aa', '1', bad), note('b', '2', bad), note('c', '3', 'pink', true),
      note('d', '3', bad, true)]) },
  });
  const drawn = await page.evaluate(() => ({
    verses: ['1', '2'].map((n) => {
      const v = document.querySelector(`.v[data-verse="${n}"]`);
      return [v.dataset.color ?? null, v.getAttribute('style')];
    }),
    highlights: [...CSS.highlights.keys()].sort(),
  }));
  assert.deepEqual(drawn, {
    verses: [['green', '--mark: var(--mark-green)'], [null, null]],
    highlights: ['mark-pink', 'noted'],
  });
  await page.click('.v[data-verse="2"]');
  const swatches = await page.$$eval('#tools .swatch', (all) => all.map((s) => [s.id, s.getAttribute('style')]));
  assert.deepEqual(swatches.slice(7), [['cta-verse-custom-123456', '--c: color-mix(in srgb, #123456 var(--custom-mix), transparent)'],
    ['cta-verse-pick', null]]);
  await page.close();

  const notAList = await preview.open({ settings: { main: 'kjv', compare: false, colors: 42 } });
  await notAList.click('.v[data-verse="2"]');
  assert.equal(await notAList.$$eval('#tools .swatch', (all) => all.length), 8);
  await notAList.close();
});

test('ids named like the members of every object are ids like any other: in backups, answers and study files', async () => {
  const T = '2025-01-01T10:00:00.000Z';
  const step = { title: 'Beginning', passages: [{ book: 'GEN', chapter: 1, from: '1', to: '1' }], text: 'Read it.', question: 'Who?' };
  const shared = (page, name, content) => page.setInputFiles('#shared-file',
    { name, mimeType: 'application/octet-stream', buffer: Buffer.from(JSON.stringify(content)) });
  for (const id of ['valueOf', 'constructor', 'toString', 'hasOwnProperty', 'isPrototypeOf']) {
    const page = await preview.open({ settings: { main: 'kjv', compare: false } });
    await shared(page, 'mine.biblebackup', {
      type: 'bible-notes-backup', format: 1, made: T, colors: [], bibles: [],
      notes: [{ id, updated: T, book: 'GEN', chapter: 1, from: '1', to: '1', text: 'Light first' }],
      studies: { list: [{ id, updated: T, title: 'Creation', steps: [step] }], answers: { [id]: { at: 0, steps: { 0: { text: 'Zerubbabel' } } } } },
    });
    await page.waitForSelector('#panel-body .message');
    assert.equal(await page.textContent('#panel-body .message'), '1 notes and 1 studies were added or updated.', id);
    await inPage(page, (m) => m.store.drain());

    await page.reload(); // the files written are opened again at the next start
    await page.waitForSelector('#page > .sheet');
    await page.click('#cta-bar-studies');
    await page.click(`#cta-studies-study-${id}`);
    assert.equal(await page.textContent('#cta-study-start'), 'Continue', id);
    await page.fill('#query', 'zerubbabel');
    await page.click('#cta-search-options');
    await page.selectOption('#search-area', 'notes');
    await page.waitForFunction(() => /place/.test(document.querySelector('#panel-body .status').textContent));
    assert.equal(await page.textContent('#panel-body .status'), '1 place', id);

    await shared(page, 'creation.biblestudy', { type: 'bible-study', format: 1, study: { id, title: 'Creation', steps: [step] } });
    await page.waitForFunction(() => document.getElementById('panel-title').textContent === 'Add this study?');
    assert.equal(await page.textContent('#cta-study-add'), 'Replace my copy', id);
    await closeChecked(page);
  }
});
