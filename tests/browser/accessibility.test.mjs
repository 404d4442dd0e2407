// axe-core over the reader's states in the browser preview, in the light theme and each Malawi
// theme: no violation that keeps a reader out (impact serious or critical), and nothing outside
// the landmarks a screen reader moves by.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { startPreview, closeChecked, inPage } from '../support/reader-page.mjs';
import { settledPage } from '../support/still.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

// What keeps a reader out, one line per rule with the first elements it found, read once the
// page is still: colours half-way through a transition are not what a reader sees.
async function serious(page) {
  await settledPage(page);
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .filter((rule) => rule.impact === 'serious' || rule.impact === 'critical' || rule.id === 'region')
    .map((rule) => `${rule.id}: ${rule.nodes.slice(0, 3).map((node) => node.target.join(' ')).join(', ')}`));
}

// Highlights in the colours whose verse numbers are hardest to read, and a reader's own colour.
const highlight = (page) => inPage(page, async ({ store }) => {
  const at = (from, change) => store.notes.save({ book: 'GEN', chapter: 1, from, to: from }, change);
  at('1', { color: 'pink' });
  at('2', { color: 'purple' });
  at('3', { color: '#e05a9c' });
  at('4', { text: 'Light and darkness', saved: true });
  await store.drain(); // written before the reloads
});

// The side-by-side button's choice is kept across reloads.
async function sideBySide(page, wanted) {
  if ((await page.getAttribute('#cta-bar-compare', 'aria-pressed')) !== String(wanted)) await page.click('#cta-bar-compare');
}

const verse = (n) => `#page .v[data-verse="${n}"]`;

// Each state from the reading page, opened as a reader would.
const states = [
  ['the reading page, one Bible', (page) => sideBySide(page, false)],
  ['the reading page, side by side', (page) => sideBySide(page, true)],
  ['the verse tools', async (page) => { await page.click(verse(1)); await page.waitForSelector('#tools:not([hidden])'); }],
  ['the verse tools with the note form', async (page) => { await page.click(verse(4)); await page.click('#cta-verse-note'); }],
  ['the word tools', async (page) => {
    await inPage(page, ({ app }) => app.openTools({ from: '1', words: { bible: 'kjv', quote: 'God', start: 17, end: 20 } }));
  }],
  ['the picker', async (page) => { await page.click('#cta-bar-place'); await page.waitForSelector('#picker[open]'); }],
  ['the picker\'s chapters', async (page) => { await page.click('#cta-bar-place'); await page.click('#cta-picker-PSA'); }],
  ['search with results', async (page) => {
    await page.fill('#query', 'light');
    await page.press('#query', 'Enter');
    await page.waitForSelector('#panel .hits li');
  }],
  ['the notes panel', async (page) => { await page.click('#cta-bar-notes'); }],
  ['the notes editor', async (page) => { await page.click('#cta-bar-notes'); await page.click('#cta-notes-new'); }],
  ['the studies list', async (page) => { await page.click('#cta-bar-studies'); }],
  ['a study step', async (page) => {
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-study-sample-sanctuary-2300');
    await page.click('#cta-study-start');
  }],
  ['the study editor', async (page) => { await page.click('#cta-bar-studies'); await page.click('#cta-studies-new'); }],
  ['the study editor\'s error', async (page) => {
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-new');
    await page.fill('#study-name', 'Empty');
    await page.click('#cta-study-save');
    await page.waitForSelector('#say.error:not([hidden])');
  }],
  ['a study\'s cover', async (page) => {
    await page.click('#cta-bar-studies');
    await page.click('#cta-studies-study-sample-sanctuary-2300');
  }],
  ['a verse one Bible lacks, side by side', async (page) => {
    await sideBySide(page, true);
    await inPage(page, ({ app }) => app.go({ book: '3JN', chapter: 1 })); // the KJV ends at verse 14, the Chichewa at 15
    await page.waitForSelector('#page .absent');
  }],
  ['poetry', async (page) => { await inPage(page, ({ app }) => app.go({ book: 'PSA', chapter: 23 })); }],
  ['a message', async (page) => {
    await inPage(page, async () => (await import('/js/dom.js')).say('The study was saved.'));
  }],
  ['settings', async (page) => { await page.click('#cta-bar-settings'); }],
  ['the Bibles dialog', async (page) => {
    await page.click('#cta-bar-settings');
    await page.click('#cta-settings-add');
    await page.waitForSelector('#bibles[open] .body');
  }],
  ['the Bibles dialog\'s results and none', async (page) => {
    await page.click('#cta-bar-settings');
    await page.click('#cta-settings-add');
    await page.fill('#bibles-query', 'Telugu');
    await page.waitForSelector('#bibles-list li');
    assert.deepEqual(await serious(page), []);
    await page.fill('#bibles-query', 'zzzz no such Bible');
    await page.waitForFunction(() => !document.querySelector('#bibles-list li'));
  }],
];

// "auto" follows the system, here set dark.
for (const theme of ['light', 'sepia', 'dark', 'auto', 'malawi-light', 'malawi-medium', 'malawi']) {
  test(`axe finds nothing serious in the ${theme} theme`, async (t) => {
    const page = await preview.open({ settings: { theme, at: { book: 'GEN', chapter: 1 } } });
    if (theme === 'auto') await page.emulateMedia({ colorScheme: 'dark' });
    await highlight(page);
    for (const [name, reach] of states) {
      await t.test(name, async () => {
        await page.reload();
        await page.waitForSelector('#page > .sheet');
        await reach(page);
        assert.deepEqual(await serious(page), []);
      });
    }
    await closeChecked(page);
  });
}

// WCAG's contrast ratio of two colours the page paints, each laid over the ones before it.
const contrasts = (page, pairs) => page.evaluate((asked) => {
  const canvas = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const probe = document.body.appendChild(document.createElement('i'));
  const painted = (value) => {
    probe.style.color = value;
    return getComputedStyle(probe).color;
  };
  const luminance = (layers) => {
    canvas.clearRect(0, 0, 1, 1);
    for (const layer of layers) {
      canvas.fillStyle = painted(layer);
      canvas.fillRect(0, 0, 1, 1);
    }
    const channel = (c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    const [r, g, b] = [...canvas.getImageData(0, 0, 1, 1).data].map((c) => channel(c / 255));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratios = asked.map(([front, back]) => {
    const [light, dark] = [luminance(front), luminance(back)].sort((a, b) => b - a);
    return Math.floor(((light + 0.05) / (dark + 0.05)) * 100) / 100;
  });
  probe.remove();
  return ratios;
}, pairs);

test('verse numbers on highlights, the open verse\'s line on green and the edges of fields are clear in every theme', async () => {
  const page = await preview.open();
  const own = 'color-mix(in srgb, #e05a9c var(--custom-mix), transparent)'; // the reader's own pink
  const marks = ['yellow', 'orange', 'pink', 'purple', 'blue', 'green', 'gray'].map((name) => [`var(--mark-${name})`]);
  const wanted = [
    ...[...marks, [own]].map((mark) => [['var(--canvas)', 'var(--number-on-mark)'], ['var(--canvas)', ...mark], 4.5, `number on ${mark.at(-1)}`]),
    [['var(--canvas)', 'var(--focus)'], ['var(--canvas)', 'var(--mark-green)'], 3, 'open line on green'],
    ...['canvas', 'raised', 'surface'].map((back) => [['var(--edge)'], [`var(--${back})`], 3, `edge on ${back}`]),
  ];
  for (const theme of ['light', 'sepia', 'dark', 'malawi-light', 'malawi-medium', 'malawi']) {
    await page.evaluate((name) => { document.documentElement.dataset.theme = name; }, theme);
    const ratios = await contrasts(page, wanted.map(([front, back]) => [front, back]));
    const short = wanted.filter((pair, i) => ratios[i] < pair[2]).map((pair) => `${pair[3]}: ${ratios[wanted.indexOf(pair)]}`);
    assert.deepEqual(short, [], theme);
  }
  await closeChecked(page);
});
