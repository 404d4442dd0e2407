// Prints how long the reading page takes to draw chapters in the real window (WebKit's layout),
// median of N runs with layout included, next to a floor measured in the same run: the same
// verse texts as plain paragraphs in a box as wide as the drawn Scripture.
//   tests/support/with-desktop node tools/bench-window-render.mjs [runs]
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';

const runs = Number(process.argv[2] ?? 30);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const cases = [
  ['Genesis 1 alone', { compare: false, at: { book: 'GEN', chapter: 1 } }],
  ['John 3 side by side', { compare: true, at: { book: 'JHN', chapter: 3 } }],
  ['Psalm 119 side by side', { compare: true, at: { book: 'PSA', chapter: 119 } }],
];

const reader = await startReader(binary);
try {
  await reader.waitForPage();
  for (const [name, change] of cases) {
    const row = await reader.inPage(`
        const [change, runs] = arg;
        const app = await import('/js/app.js');
        const { settings } = await import('/js/store.js');
        const { library } = await import('/js/library.js');
        const { readable } = await import('/js/search.js');
        settings.save({ main: 'nya', second: 'kjv', ...change });
        app.refresh();
        const page = document.getElementById('page');
        const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
        const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
        const laidOut = () => { document.body.getBoundingClientRect(); void page.offsetHeight; };
        const texts = (change.compare ? ['nya', 'kjv'] : ['nya']).flatMap((id) =>
          library.chapter(id, change.at.book, change.at.chapter).map((verse) => readable(verse.t)));
        const ours = [];
        const floors = [];
        for (let i = 0; i < runs; i += 1) {
          let start = performance.now();
          app.render();
          laidOut();
          ours.push(performance.now() - start);
          await settle();
          const scripture = page.querySelector('.scripture');
          const box = document.createElement('div');
          box.style.cssText = 'position: absolute; top: 0; left: 0; visibility: hidden; width: ' + scripture.getBoundingClientRect().width + 'px';
          box.className = 'scripture';
          start = performance.now();
          box.append(...texts.map((text) => Object.assign(document.createElement('p'), { textContent: text })));
          page.append(box);
          laidOut();
          floors.push(performance.now() - start);
          box.remove();
          await settle();
        }
        return { ms: median(ours), floor: median(floors) };`, [change, runs]);
    console.log(`${name.padEnd(24)} median ${row.ms.toFixed(1).padStart(6)} ms   floor ${row.floor.toFixed(1).padStart(6)} ms` +
      `   ${(row.ms / row.floor).toFixed(2).padStart(5)} × (${runs} runs)`);
  }
} finally {
  await reader.quit();
}
