// The notes panel in the browser preview, on notes written to the reader's files first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const T1 = '2025-01-01T10:00:00.000Z';
const at = (book, chapter, from, to = from) => ({ book, chapter, from, to });

// A page whose reader folder holds these notes and studies.
async function open({ notes = [], studies } = {}) {
  const files = { 'notes.json': JSON.stringify(notes), ...(studies && { 'studies.json': JSON.stringify(studies) }) };
  const page = await preview.open({ settings: { main: 'kjv', compare: false }, files });
  await page.click('#cta-bar-notes');
  return page;
}

// What the panel lists: each entry's bold line and the texts below it.
// Read after the next frame: the entries beyond the first few are drawn right after it.
const entries = async (page) => {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page.$$eval('#panel-body .note-entry .hit', (hits) => hits.map((hit) => [...hit.children].map((child) => child.textContent)));
};
const says = (page) => page.$eval('#say', (line) => [line.textContent, line.classList.contains('error')]);
const written = (page, name) => page.evaluate(async (file) => {
  await new Promise((resolve) => setTimeout(resolve, 50)); // the store's queued writes land
  const { host } = await import('/js/host.js');
  return JSON.parse(await host.read(file));
}, name);

test('with no notes the panel shows its actions, the empty message and the backup section only', async () => {
  const page = await open();
  const panel = await page.evaluate(() => ({
    title: document.getElementById('panel-title').textContent,
    buttons: [...document.querySelectorAll('#panel-body button')].map((b) => [b.id, b.textContent, b.disabled]),
    status: document.querySelector('#panel-body .status').textContent,
    filter: document.getElementById('notes-find'),
    section: document.querySelector('#panel-body details summary').textContent,
  }));
  assert.deepEqual(panel, {
    title: 'My notes',
    buttons: [['cta-notes-new', 'New note', false], ['cta-notes-print', 'Print', true], ['cta-notes-backup', 'Save a backup', false],
      ['cta-notes-import', 'Open a backup', false], ['cta-notes-readable', 'Save a readable copy', true]],
    status: 'Nothing here yet. Click a verse, or drag across some words, then highlight it or write a note.',
    filter: null,
    section: 'Keep a copy or bring one back',
  });
  await closeChecked(page);
});

test('the kind and the filter apply together; the filter ignores case but not accents', async () => {
  const page = await open({
    notes: [
      { id: 'note-john', updated: T1, ...at('JHN', 3, '16'), color: 'yellow', text: 'Loved the World' },
      { id: 'note-dan', updated: T1, ...at('DAN', 8, '14'), saved: true },
      { id: 'note-words', updated: T1, ...at('DAN', 8, '13'), words: { bible: 'kjv', start: 0, end: 3, quote: 'Then' }, color: '#e05a9c' },
      { id: 'note-free', updated: T1, title: 'Café', text: 'prayer list' },
    ],
  });
  assert.deepEqual(await entries(page), [
    ['Café', 'prayer list'],
    ['Daniel 8:13', 'Then'],
    ['Daniel 8:14', 'And he said unto me, Unto two thousand and three hundred days; then shall the sanctuary be cleansed.'],
    ['John 3:16', 'For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.', 'Loved the World'],
  ]);
  assert.equal(await page.getAttribute('#cta-notes-go-note-words .dot', 'title'), 'Your color #e05a9c');
  const cases = [
    ['color', '', ['Daniel 8:13', 'John 3:16']],
    ['color', 'WORLD', ['John 3:16']],
    ['text', '', ['Café', 'John 3:16']],
    ['saved', 'sanctuary', ['Daniel 8:14']],
    ['all', 'daniel', ['Daniel 8:13', 'Daniel 8:14']],
    ['all', 'cafe', []],
    ['all', 'café', ['Café']],
  ];
  for (const [kind, filter, listed] of cases) {
    await page.click(`#cta-notes-${kind}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), `cta-notes-${kind}`);
    await page.fill('#notes-find', filter);
    assert.deepEqual((await entries(page)).map(([head]) => head), listed, `${kind} ${filter}`);
    assert.equal(await page.isDisabled('#cta-notes-print'), !listed.length);
    if (!listed.length) assert.equal(await page.textContent('#panel-body .status'), 'Nothing matches.');
  }
  await page.click('#cta-bar-notes');
  await page.click('#cta-bar-notes'); // the choices outlive the panel
  assert.deepEqual([await page.inputValue('#notes-find'), await page.getAttribute('#cta-notes-all', 'aria-pressed')], ['café', 'true']);
  await closeChecked(page);
});

test('emptying a note\'s text keeps a highlight and removes a note that had nothing else', async () => {
  const page = await open({
    notes: [
      { id: 'note-john', updated: T1, ...at('JHN', 3, '16'), color: 'green', text: 'loved' },
      { id: 'note-rom', updated: T1, ...at('ROM', 8, '28'), text: 'all things' },
    ],
  });
  for (const id of ['note-john', 'note-rom']) {
    await page.click(`#cta-notes-edit-${id}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'note-text');
    await page.fill('#note-text', '   ');
    await page.click('#cta-notes-save');
  }
  assert.deepEqual((await written(page, 'notes.json')).map(({ id, color, text }) => [id, color, text]), [['note-john', 'green', undefined]]);
  assert.deepEqual(await entries(page), [['John 3:16', 'For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.']]);
  assert.equal(await page.textContent('#cta-notes-edit-note-john'), 'Write a note');

  await page.click('#cta-notes-go-note-john');
  assert.equal(await page.getAttribute('.v[data-verse="16"]', 'data-color'), 'green');

  await page.click('#cta-notes-new');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'note-title');
  await page.click('#cta-notes-save'); // nothing written: not saved
  assert.equal(await page.evaluate(() => document.activeElement.id), 'note-text');
  await page.fill('#note-title', ' Prayer ');
  await page.click('#cta-notes-save');
  assert.deepEqual((await entries(page))[0], ['Prayer']);

  await page.click('#cta-notes-delete-note-john');
  assert.equal(await page.textContent('#cta-notes-delete-note-john'), 'Delete?');
  await page.click('#cta-notes-delete-note-john');
  assert.deepEqual(await says(page), ['Deleted.', false]);
  assert.deepEqual((await entries(page)).map(([head]) => head), ['Prayer']);
  assert.equal(await page.getAttribute('.v[data-verse="16"]', 'data-color'), null);
  await closeChecked(page);
});

test('shared files: a backup is merged with its missing Bibles named, a study is offered, others refused', async () => {
  const page = await open({ notes: [{ id: 'note-john', updated: T1, ...at('JHN', 3, '16'), saved: true }] });
  const choose = (name, content) => page.setInputFiles('#shared-file',
    { name, mimeType: 'application/octet-stream', buffer: Buffer.from(typeof content === 'string' ? content : JSON.stringify(content)) });
  await choose('mine.biblebackup', {
    type: 'bible-notes-backup', format: 1, made: T1,
    notes: [{ id: 'note-dan', updated: T1, ...at('DAN', 8, '14'), text: 'cleansed' }, { id: 'note-john', updated: T1, ...at('JHN', 3, '16'), saved: true }],
    colors: [], studies: { list: [], answers: {} },
    bibles: [{ id: 'kjv', name: 'King James Version' }, { id: 'added-web', name: 'World English Bible' }, { id: 'added-x', name: 'Biblia' }],
  });
  await page.waitForSelector('#panel-body .message');
  assert.equal(await page.textContent('#panel-body .message'),
    '1 notes and 0 studies were added or updated. You also had these Bibles: World English Bible, Biblia. You can download them again in Settings.');
  assert.deepEqual((await entries(page)).map(([head]) => head), ['Daniel 8:14', 'John 3:16']);

  await choose('broken.biblebackup', '{"type": ');
  await page.waitForFunction(() => document.getElementById('say').textContent.startsWith('That file'));
  assert.deepEqual(await says(page), ['That file could not be read. Ask for it to be sent again.', true]);

  await choose('ruth.biblestudy', { type: 'bible-study', format: 1, study: { id: 'study-ruth', title: 'Ruth', steps: [{ title: 'Naomi', passages: [at('RUT', 1, '16')] }] } });
  await page.waitForFunction(() => document.getElementById('panel-title').textContent === 'Add this study?');
  assert.equal(await page.textContent('#cta-study-add'), 'Add this study');
  await closeChecked(page);
});

test('the readable copy and the print name a verse the main Bible lacks instead of quoting nothing', async () => {
  const page = await open({ notes: [{ id: 'note-gap', updated: T1, ...at('3JN', 1, '15'), text: 'Greet the friends.' }] });
  await page.evaluate(() => {
    window.print = () => {
      window.printed = [...document.querySelectorAll('#print section > *')].map((e) => [e.tagName, e.textContent]);
      dispatchEvent(new Event('afterprint'));
    };
  });
  await page.click('#cta-notes-print');
  await page.waitForFunction(() => window.printed); // the print starts a moment after the press
  assert.deepEqual(await page.evaluate(() => window.printed),
    [['H2', '3 John 1:15'], ['P', 'Verse 15 is not in this Bible.'], ['P', 'Greet the friends.']]);
  await page.click('#cta-notes-keep');
  const download = page.waitForEvent('download');
  await page.click('#cta-notes-readable');
  const html = await (await import('node:fs/promises')).readFile(await (await download).path(), 'utf8');
  assert.match(html, /<h2><bdi lang="en">3 John 1:15<\/bdi><\/h2><p class="quiet">Verse 15 is not in this Bible\.<\/p><p class="text">Greet the friends\.<\/p>/);
  await closeChecked(page);
});

test('a long list draws a hundred entries at a time, in Bible order, counting only what the kind and filter keep', async () => {
  // Stored newest place first, so only the panel's own sorting puts them in order.
  const psalm = Array.from({ length: 176 }, (_, i) => ({
    id: `note-psa-${i + 1}`, updated: T1, ...at('PSA', 119, String(i + 1)), ...(i % 2 ? { saved: true } : { color: 'blue' }),
  }));
  const genesis = Array.from({ length: 31 }, (_, i) => ({ id: `note-gen-${i + 1}`, updated: T1, ...at('GEN', 1, String(i + 1)), saved: true }));
  const free = { id: 'note-free', updated: T1, title: 'Prayer list' };
  const page = await open({ notes: [...psalm, ...genesis].reverse().concat(free) });
  const heads = async () => (await entries(page)).map(([head]) => head);
  const more = () => page.isVisible('#cta-notes-more');
  const expected = ['Prayer list', ...genesis.map((_, i) => `Genesis 1:${i + 1}`), ...psalm.map((_, i) => `Psalms 119:${i + 1}`)];

  assert.deepEqual([await heads(), await more()], [expected.slice(0, 100), true]);
  await page.click('#cta-notes-more');
  assert.deepEqual([await heads(), await more(), await page.evaluate(() => document.activeElement.id)],
    [expected.slice(0, 200), true, 'cta-notes-more']);
  await page.click('#cta-notes-more');
  assert.deepEqual([await heads(), await more(), await page.evaluate(() => document.activeElement.id)],
    [expected, false, 'cta-notes-go-note-psa-169']); // the first of the last entries takes the focus

  const cases = [
    // kind, filter, entries listed in all, the first and last drawn at first
    ['all', 'psalms', 176, 'Psalms 119:1', 'Psalms 119:100'],
    ['color', '', 88, 'Psalms 119:1', 'Psalms 119:175'],
    ['saved', '', 119, 'Genesis 1:1', 'Psalms 119:138'],
    ['saved', 'genesis', 31, 'Genesis 1:1', 'Genesis 1:31'],
  ];
  for (const [kind, filter, count, first, last] of cases) {
    await page.click(`#cta-notes-${kind}`);
    await page.fill('#notes-find', filter);
    const drawn = await heads();
    assert.deepEqual([drawn.length, drawn[0], drawn.at(-1), await more()], [Math.min(count, 100), first, last, count > 100], `${kind} ${filter}`);
    if (count <= 100) continue;
    await page.click('#cta-notes-more');
    assert.equal((await heads()).length, count, `${kind} ${filter}, all shown`);
    await page.fill('#notes-find', `${filter} `);
    await page.fill('#notes-find', filter); // a new filter starts again at a hundred
    assert.equal((await heads()).length, 100, `${kind} ${filter}, filtered again`);
  }
  await closeChecked(page);
});
