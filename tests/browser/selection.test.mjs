// Word selection: real mouse drags over verse markup like the reading page's, and saved places drawn back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serveFolder } from '../support/static-server.mjs';
import { launchBrowser } from '../support/browser.mjs';

let server;
let browser;
let page;

// The letters of the fixture's verses: no numbers, no `*` marks, nothing between poetry lines.
const V1 = 'Pachiyambi Mulungu analenga kumwamba ndi dziko lapansi.';
const V2 = 'Dziko linali lopanda kanthu, ndipo mdima unali pamwamba pa madzi.';
const V3 = 'Ambuye ndiye m’busa wanga; sindidzasowa kanthu.';
const V4 = 'Andigonetsa pa msipu wobiriwira.';
const V7 = 'Inde ndiyenda m’chigwa cha mdima' + 'sindidzaopa choipa' + 'pakuti Inu muli ndi ine.';

before(async () => {
  server = await serveFolder(fileURLToPath(new URL('../..', import.meta.url)));
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1000, height: 900 } });
  await page.goto(`${server.url}tests/browser/fixtures/selection.html`);
  await page.evaluate(async () => {
    window.selection = await import('/src/js/selection.js');
    window.verseNode = (n, bible) => document.querySelector(`.v[data-verse="${n}"][data-bible="${bible}"]`);
    // A saved place drawn back as one range, from the start of its first verse's piece to the end of its last.
    window.wholeRange = (place) => {
      const pieces = window.selection.rangesOf(place, window.verseNode);
      if (!pieces.length) return null;
      const range = document.createRange();
      range.setStart(pieces[0].startContainer, pieces[0].startOffset);
      range.setEnd(pieces.at(-1).endContainer, pieces.at(-1).endOffset);
      return range;
    };
    // Where the mouse must be for the caret to land at the "|" of a marked text in a verse,
    // or, for "after", in the space that follows the verse.
    window.spot = (n, bible, marked) => {
      const verse = window.verseNode(n, bible);
      let node;
      let offset;
      if (marked === 'after') [node, offset] = [verse.nextSibling, 0];
      else {
        const text = marked.replace('|', '');
        const walker = document.createTreeWalker(verse, NodeFilter.SHOW_TEXT);
        do node = walker.nextNode(); while (!node.data.includes(text) || node.parentElement.closest('.num'));
        offset = node.data.indexOf(text) + marked.indexOf('|');
      }
      const end = offset === node.length;
      const range = document.createRange();
      range.setStart(node, end ? offset - 1 : offset);
      range.setEnd(node, end ? offset : offset + 1);
      const box = range.getBoundingClientRect();
      const inset = Math.min(2, box.width / 4);
      return { x: end ? box.right - inset : box.left + inset, y: (box.top + box.bottom) / 2 };
    };
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const chosen = (bible) => page.evaluate((bible) => window.selection.chosenWords(document.getElementById('page'), bible), bible);

// Drags with the mouse and reads the chosen place; a place with words, drawn back as the
// selection, must read as the same place again.
async function drag(from, to, bible = from[1]) {
  const [a, b] = await page.evaluate(([from, to]) => {
    getSelection().removeAllRanges(); // a press inside a selection would drag the selected text
    return [window.spot(...from), window.spot(...to)];
  }, [from, to]);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y);
  await page.mouse.up();
  const place = await chosen(bible);
  if (place?.words) {
    const again = await page.evaluate(({ place, bible }) => {
      getSelection().removeAllRanges();
      getSelection().addRange(window.wholeRange(place));
      return window.selection.chosenWords(document.getElementById('page'), bible);
    }, { place, bible });
    assert.deepEqual(again, place, 'drawn back');
  }
  return place;
}

const words = (text, part, start = text.indexOf(part)) => ({ bible: 'nya', start, end: start + part.length });

test('drags over prose take whole words, whole verses or nothing', async () => {
  const cases = [
    ['mid-word to mid-word', ['1', 'nya', 'Mulu|ngu'], ['1', 'nya', 'kumwa|mba'],
      { from: '1', to: '1', words: { ...words(V1, 'Mulungu analenga kumwamba'), quote: 'Mulungu analenga kumwamba' } }],
    ['mid-word to mid-word over two verses', ['1', 'nya', 'dzi|ko'], ['2', 'nya', 'lin|ali'],
      { from: '1', to: '2', words: { bible: 'nya', start: V1.indexOf('dziko'), end: 'Dziko linali'.length, quote: 'dziko lapansi. Dziko linali' } }],
    ['into an added word', ['2', 'nya', 'lin|ali'], ['2', 'nya', 'lop|anda'],
      { from: '2', to: '2', words: { ...words(V2, 'linali lopanda'), quote: 'linali lopanda' } }],
    ['ending inside an apostrophe word', ['3', 'nya', 'ndi|ye'], ['3', 'nya', 'm’b|usa'],
      { from: '3', to: '3', words: { ...words(V3, 'ndiye m’busa'), quote: 'ndiye m’busa' } }],
    ['starting right after the apostrophe', ['3', 'nya', 'm’|busa'], ['3', 'nya', 'wa|nga'],
      { from: '3', to: '3', words: { ...words(V3, 'm’busa wanga'), quote: 'm’busa wanga' } }],
    ['first to last letter of a verse', ['4', 'nya', '|Andigonetsa'], ['4', 'nya', 'wobiriwira.|'], { from: '4', to: '4' }],
    ['a verse and the space after it', ['4', 'nya', '|Andigonetsa'], ['4', 'nya', 'after'], { from: '4', to: '4' }],
    ['stopping at the very beginning of the next verse', ['3', 'nya', '|Ambuye'], ['6', 'nya', '|Anditsogolera'], { from: '3', to: '5' }],
    ['starting after the last letter of a verse', ['3', 'nya', 'kanthu.|'], ['4', 'nya', 'msi|pu'],
      { from: '4', to: '4', words: { ...words(V4, 'Andigonetsa pa msipu'), quote: 'Andigonetsa pa msipu' } }],
    ['one space inside a verse', ['4', 'nya', 'pa| msipu'], ['4', 'nya', 'pa |msipu'], null],
    ['the space between two verses', ['3', 'nya', 'kanthu.|'], ['4', 'nya', '|Andigonetsa'], null],
  ];
  for (const [name, from, to, expected] of cases) assert.deepEqual(await drag(from, to), expected, name);
});

test('a poetry verse counts its lines with nothing between them, but its words never run across lines', async () => {
  const cases = [
    ['across a line end', ['7', 'nya', 'md|ima'], ['7', 'nya', 'sindi|dzaopa'],
      { from: '7', to: '7', words: { ...words(V7, 'mdimasindidzaopa'), quote: 'mdima sindidzaopa' } }],
    ['from the first word of a line', ['7', 'nya', '|sindidzaopa'], ['7', 'nya', 'cho|ipa'],
      { from: '7', to: '7', words: { ...words(V7, 'sindidzaopa choipa'), quote: 'sindidzaopa choipa' } }],
    ['to the last letter of a line', ['7', 'nya', 'sindi|dzaopa'], ['7', 'nya', 'choipa|'],
      { from: '7', to: '7', words: { ...words(V7, 'sindidzaopa choipa'), quote: 'sindidzaopa choipa' } }],
    ['over three lines', ['7', 'nya', 'c|ha mdima'], ['7', 'nya', 'pak|uti'],
      { from: '7', to: '7', words: { ...words(V7, 'cha mdimasindidzaopa choipapakuti'), quote: 'cha mdima sindidzaopa choipa pakuti' } }],
    ['the whole verse', ['7', 'nya', '|Inde'], ['7', 'nya', 'ine.|'], { from: '7', to: '7' }],
  ];
  for (const [name, from, to, expected] of cases) assert.deepEqual(await drag(from, to), expected, name);
});

test('side by side, a drag that starts in the left column stays in the left Bible', async () => {
  await page.evaluate(() => { document.getElementById('page').dataset.side = 'first'; });
  const place = await drag(['1', 'bym', 'Mulu|ngu'], ['2', 'kjv', 'with|out']);
  const left = 'Pachiyambi Mulungu analenga zonse.';
  const quote = 'Mulungu analenga zonse. Dziko lapansi linali lopanda kanthu.';
  assert.deepEqual(place, { from: '1', to: '2', words: { bible: 'bym', start: left.indexOf('Mulungu'), end: 'Dziko lapansi linali lopanda kanthu.'.length, quote } });
  assert.doesNotMatch(await page.evaluate(() => getSelection().toString()), /beginning|earth|without/);
});

test('a saved place is drawn back clamped to the verse, or not at all', async () => {
  const drawn = await page.evaluate(() => {
    const draw = (from, to, words) => window.wholeRange({ from, to, words })?.toString() ?? null;
    return [
      draw('4', '4', { bible: 'nya', start: 12, end: 999 }),
      draw('1', '9', { bible: 'nya', start: 0, end: 3 }),
      draw('4', '4', { bible: 'kjv', start: 0, end: 3 }),
      draw('4', '4'),
    ];
  });
  assert.deepEqual(drawn, ['pa msipu wobiriwira.', null, null, null]);
});

test('letters, offsets and points agree, leaving out the number and the flag', async () => {
  const seen = await page.evaluate(() => {
    const { letters, offsetOf, pointAt } = window.selection;
    const verse = (n) => window.verseNode(n, 'nya');
    const text = (v) => [...letters(v)].map((node) => node.data).join('');
    const roundTrips = ['2', '3', '7'].every((n) => {
      const v = verse(n);
      return [...text(v)].concat('').every((_, position) => {
        const { node, offset } = pointAt(v, position);
        return offsetOf(v, node, offset) === position;
      });
    });
    const border = pointAt(verse('2'), 'Dziko linali '.length);
    const past = pointAt(verse('7'), 999);
    const bare = document.createElement('span');
    bare.innerHTML = '<span class="num">8</span>';
    const v4 = verse('4');
    const parent = v4.parentNode;
    const index = [...parent.childNodes].indexOf(v4);
    return {
      texts: ['3', '7'].map((n) => text(verse(n))),
      roundTrips,
      border: [border.node.data, border.offset],
      past: [past.node.data, past.offset],
      bare: pointAt(bare, 0),
      offsets: [
        offsetOf(v4, v4.querySelector('.num').firstChild, 1),
        offsetOf(v4, parent, index),
        offsetOf(v4, parent, index + 1),
        offsetOf(verse('7'), verse('7').children[1], 1),
      ],
    };
  });
  assert.deepEqual(seen, {
    texts: [V3, V7],
    roundTrips: true,
    border: ['Dziko linali ', 'Dziko linali '.length],
    past: ['pakuti Inu muli ndi ine.', 'pakuti Inu muli ndi ine.'.length],
    bare: null,
    offsets: [0, 0, V4.length, V7.indexOf('choipa')],
  });
});
