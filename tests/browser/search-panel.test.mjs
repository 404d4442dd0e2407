// The search panel in the browser preview, searching the built-in Bibles through the worker.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

const kjv = { main: 'kjv', compare: false };

const open = (settings) => preview.open({ settings });

const openSearch = (page, options) => page.evaluate(async (value) => (await import('/js/search-panel.js')).openSearch(value), options);

// What the panel shows once the search in it has answered.
async function shown(page) {
  await page.waitForFunction(() => document.querySelector('#panel-body .status').textContent !== 'Searching…');
  return page.evaluate(() => {
    const more = document.getElementById('cta-search-more');
    return {
      status: document.querySelector('#panel-body .status').textContent,
      rows: [...document.querySelectorAll('.hits > li')].map((li) =>
        [li.querySelector('b').textContent, ...[...li.querySelectorAll('b ~ span')].map((span) => span.textContent)]),
      marks: [...document.querySelectorAll('.hits mark')].map((mark) => mark.textContent),
      more: more.hidden ? null : more.textContent,
    };
  });
}

const tips = (page) => page.evaluate(() => {
  const section = document.querySelector('#panel-body details.tips');
  return {
    open: section.open,
    heading: section.querySelector('summary').textContent,
    switches: [...section.querySelectorAll('.switch')].map((s) => [s.querySelector('input').id, s.textContent]),
    lines: [...section.querySelectorAll('p')].map((p) => p.textContent),
    examples: [...section.querySelectorAll('button.example')].map((b) => [b.querySelector('code').textContent, b.lastChild.textContent]),
    symbols: [...section.querySelectorAll('.symbols dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]),
  };
});

test('with an empty box the panel shows the choices and asks for words', async () => {
  const page = await open(kjv);
  await openSearch(page);
  const panel = await page.evaluate(() => ({
    title: document.getElementById('panel-title').textContent,
    open: document.getElementById('panel').classList.contains('is-open'),
    matches: [...document.querySelectorAll('.choices button')].map((b) => [b.id, b.textContent, b.getAttribute('aria-pressed')]),
    areas: [...document.querySelectorAll('#search-area option')].map((o) => [o.value, o.textContent]),
    area: document.getElementById('search-area').value,
  }));
  assert.deepEqual(panel, {
    title: 'Search',
    open: true,
    matches: [['cta-search-words', 'All words', 'true'], ['cta-search-phrase', 'Exact phrase', 'false'],
      ['cta-search-any', 'Any word', 'false'], ['cta-search-pattern', 'Pattern', 'false']],
    areas: [['all', 'Whole Bible'], ['old', 'Old Testament'], ['new', 'New Testament'], ['GEN', 'Only Genesis'], ['notes', 'My notes and studies']],
    area: 'all',
  });
  assert.deepEqual(await shown(page), { status: 'Type words in the search box and press Enter.', rows: [], marks: [], more: null });
  assert.equal((await tips(page)).open, false);
  await page.fill('#query', 'light');
  await openSearch(page, { start: false });
  assert.equal((await shown(page)).status, 'Type words in the search box and press Enter.');
  await closeChecked(page);
});

test('pattern mode with an empty box opens its examples and symbols, and an example runs', async () => {
  const page = await open(kjv);
  await openSearch(page);
  await page.click('#cta-search-pattern');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-search-pattern');
  assert.equal(await page.getAttribute('#cta-search-pattern', 'aria-pressed'), 'true');
  const section = await tips(page);
  assert.equal(section.open, true);
  assert.equal(section.heading, 'Pattern examples and choices');
  assert.deepEqual(section.switches, [['cta-search-capitals', 'Match capital letters']]);
  assert.deepEqual(section.lines, ['Choose an example to try it.']);
  assert.deepEqual(section.examples.map(([code]) => code),
    ['faith.*works', '\\bsanct\\w*', '\\w*ness\\b', '\\b(seven|seventy) \\w+', '^And God said', '\\d+']);
  assert.deepEqual(section.examples[1], ['\\bsanct\\w*', 'Words that begin with “sanct”']);
  assert.equal(section.symbols.length, 8);
  assert.deepEqual(section.symbols[6], ['^  $', 'start and end of the verse']);

  await page.click('#cta-search-example-1');
  assert.equal(await page.inputValue('#query'), 'faith.*works');
  assert.equal((await tips(page)).open, false);
  const result = await shown(page);
  assert.equal(result.status, '10 verses in 5 books');
  assert.deepEqual(result.rows[0].slice(0, 1), ['Romans 9:32']);
  assert.equal(result.marks[0], 'faith, but as it were by the works');
  await closeChecked(page);
});

test('phrase mode lists no examples; a section opened by hand stays open in later builds', async () => {
  const page = await open(kjv);
  await openSearch(page);
  await page.click('#cta-search-phrase');
  await page.click('#cta-search-tips');
  const phrase = await tips(page);
  assert.equal(phrase.heading, 'Search tips and choices');
  assert.deepEqual(phrase.switches, [['cta-search-whole', 'Whole words only'], ['cta-search-capitals', 'Match capital letters']]);
  assert.deepEqual([phrase.lines, phrase.examples, phrase.symbols], [[], [], []]);

  await page.click('#cta-search-any');
  const any = await tips(page);
  assert.equal(any.open, true);
  assert.deepEqual(any.examples.map(([code]) => code), ['faith hope', '"son of man"', 'chikhulup*', 'faith|belief', 'sabbath -day']);
  await closeChecked(page);
});

test('the "Only" area follows the reader to another book', async () => {
  const page = await open(kjv);
  await page.fill('#query', 'light');
  await openSearch(page);
  await shown(page);
  await page.selectOption('#search-area', 'GEN');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search-area');
  let result = await shown(page);
  assert.equal(result.status, '13 verses in 1 book');
  assert.equal(result.rows[0][0], 'Genesis 1:3');

  await inPage(page, (m) => m.app.go({ book: 'EXO', chapter: 1 }));
  await openSearch(page);
  result = await shown(page);
  assert.deepEqual(await page.$eval('#search-area', (s) => [s.value, s.selectedOptions[0].textContent]), ['EXO', 'Only Exodus']);
  assert.equal(result.status, '15 verses in 1 book');
  assert.equal(result.rows[0][0], 'Exodus 10:23');
  await closeChecked(page);
});

test('250 matches come 100 at a time, and a row opens its verse with the panel still open', async () => {
  const page = await open(kjv);
  await page.fill('#query', 'only');
  await openSearch(page);
  await page.click('#cta-search-tips');
  await page.click('#cta-search-whole');
  let result = await shown(page);
  assert.equal(result.status, '250 verses in 48 books');
  assert.equal(result.rows.length, 100);
  assert.deepEqual(result.rows[0], ['Genesis 6:5', 'And GOD saw that the wickedness of man was great in the earth, and that every imagination of the thoughts of his heart was only evil continually.']);
  assert.ok(result.marks.every((mark) => mark.toLowerCase() === 'only'));
  assert.equal(result.more, 'Show more (150 left)');

  await page.click('#cta-search-more');
  await page.waitForFunction(() => document.querySelectorAll('.hits > li').length === 200);
  result = await shown(page);
  assert.equal(result.more, 'Show more (50 left)');
  assert.equal(result.status, '250 verses in 48 books');

  await page.click('#cta-search-more');
  await page.waitForFunction(() => document.querySelectorAll('.hits > li').length === 250);
  result = await shown(page);
  assert.equal(result.more, null);
  assert.equal(result.rows[249][0], 'Revelation 15:4');
  assert.equal(new Set(result.rows.map(([place]) => place)).size, 250);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-search-hit-201');

  await page.click('#cta-search-hit-1');
  const opened = await page.evaluate(() => ({
    place: document.getElementById('place').textContent,
    tools: document.querySelector('#tools .ref')?.textContent,
    panel: document.getElementById('panel').classList.contains('is-open'),
    rows: document.querySelectorAll('.hits > li').length,
  }));
  assert.deepEqual(opened, { place: 'Genesis 6', tools: 'Genesis 6:5', panel: true, rows: 250 });
  await closeChecked(page);
});

test('a replaced search shows only the newer result, with its counts grouped', async () => {
  const page = await open(kjv);
  await page.evaluate(async () => {
    const { openSearch } = await import('/js/search-panel.js');
    const query = document.getElementById('query');
    query.value = 'light';
    openSearch();
    query.value = 'the';
    openSearch();
  });
  const result = await shown(page);
  assert.equal(result.status, '27,997 verses in 66 books');
  assert.equal(result.more, 'Show more (27,897 left)');
  assert.equal(result.rows.length, 100);
  assert.ok(result.marks.every((mark) => mark.toLowerCase() === 'the'));
  await closeChecked(page);
});

test('the status line tells what went wrong or that nothing was found', async () => {
  const page = await open(kjv);
  const statusOf = async (text, match) => {
    await page.fill('#query', text);
    if (match) await page.click(`#cta-search-${match}`);
    else await openSearch(page);
    return shown(page);
  };
  assert.deepEqual(await statusOf('a'), { status: 'Type at least two letters.', rows: [], marks: [], more: null });
  assert.equal((await statusOf('zzqxv')).status, 'Nothing found. Check the spelling, try a shorter word, or choose “Any word”.');
  assert.deepEqual(await statusOf('(faith', 'pattern'), { status: 'A “(” is missing its “)”.', rows: [], marks: [], more: null });
  await closeChecked(page);
});

test('side by side, each verse row names its Bible and a book is counted once', async () => {
  const page = await open({ main: 'kjv', second: 'nya', compare: true, at: { book: 'DAN', chapter: 1 } });
  await page.fill('#query', 'daniel');
  await openSearch(page);
  await shown(page);
  await page.selectOption('#search-area', 'DAN');
  const result = await shown(page);
  assert.equal(result.status, '74 verses in 1 book');
  assert.equal(result.rows[0][0], 'Daniel 1:6');
  assert.equal(result.rows[0].at(-1), 'KJV');
  assert.equal(result.rows[65][0].split(' ')[0], 'Danieli');
  assert.equal(result.rows[65].at(-1), 'Chichewa');
  await closeChecked(page);
});

test('"My notes and studies" finds a free note by its title, a verse note and a study step', async () => {
  const page = await open(kjv);
  await page.evaluate(async () => {
    const { ui } = await import('/js/ui.js');
    const { notes } = await import('/js/store.js');
    window.asked = [];
    ui.openNotes = (options) => window.asked.push(['notes', options]);
    ui.openStudies = (options) => window.asked.push(['studies', options]);
    ui.studyTexts = () => [{ study: 'grace', title: 'Grace, step 2', text: 'Why do we pray? · Every morning' }];
    window.free = notes.save({}, { title: 'Prayer list', text: 'For the family' }).id;
    notes.save({ book: 'GEN', chapter: 1, from: '3', to: '3' }, { color: 'yellow' });
    notes.save({ book: 'GEN', chapter: 1, from: '5', to: '5' }, { text: 'Say a prayer at night' });
  });
  await page.fill('#query', 'pray');
  await openSearch(page);
  await shown(page);
  await page.selectOption('#search-area', 'notes');
  const result = await shown(page);
  assert.equal(result.status, '3 places');
  assert.deepEqual(result.rows, [['Note', 'Prayer list · For the family'], ['Genesis 1:5', 'Say a prayer at night'],
    ['Grace, step 2', 'Why do we pray? · Every morning']]);
  assert.equal(await page.getAttribute('#cta-search-hit-1 > span', 'class'), 'my-note');

  await page.click('#cta-search-hit-1');
  await page.click('#cta-search-hit-3');
  const free = await page.evaluate(() => window.free);
  assert.deepEqual(await page.evaluate(() => window.asked), [['notes', { edit: free }], ['studies', { study: 'grace' }]]);
  await page.click('#cta-search-hit-2');
  assert.equal(await page.textContent('#tools .ref'), 'Genesis 1:5');
  await closeChecked(page);
});
