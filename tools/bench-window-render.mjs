// Prints how long the reading page takes to draw chapters in the real window (WebKit's layout),
// layout included, next to a floor measured in the same round: the same verse texts as plain
// paragraphs in a box as wide as the drawn Scripture. Each round draws the chapter afresh,
// coming from another one (as the reader moves to it), and again, over itself (which the page's
// diff turns into almost nothing). A long chapter side by side is drawn first around where it
// opens and the rest in the frame after: that rest is timed apart. Prints each round's ratio,
// then min, median and max.
//   tests/support/with-desktop node tools/bench-window-render.mjs [runs]
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';

const runs = Number(process.argv[2] ?? 30);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
// Each chapter, and the one the reader comes from to it.
const cases = [
  ['Genesis 1 alone', { compare: false, at: { book: 'GEN', chapter: 1 } }, { book: 'GEN', chapter: 2 }],
  ['John 3 side by side', { compare: true, at: { book: 'JHN', chapter: 3 } }, { book: 'JHN', chapter: 2 }],
  ['Psalm 119 side by side', { compare: true, at: { book: 'PSA', chapter: 119 } }, { book: 'PSA', chapter: 117 }],
];

const sorted = (values) => [...values].sort((a, b) => a - b);
const spread = (values, digits = 1) => {
  const list = sorted(values);
  return `min ${list[0].toFixed(digits)}, median ${list[Math.floor(list.length / 2)].toFixed(digits)}, max ${list.at(-1).toFixed(digits)}`;
};

const reader = await startReader(binary);
try {
  await reader.waitForPage();
  for (const [name, change, from] of cases) {
    const rounds = await reader.inPage(`
        const [change, from, runs] = arg;
        const app = await import('/js/app.js');
        const { settings } = await import('/js/store.js');
        const { library } = await import('/js/library.js');
        const { readable } = await import('/js/search.js');
        settings.save({ main: 'nya', second: 'kjv', ...change });
        app.refresh();
        const page = document.getElementById('page');
        const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
        const laidOut = () => { document.body.getBoundingClientRect(); void page.offsetHeight; };
        const timed = (draw) => {
          const start = performance.now();
          draw();
          laidOut();
          return performance.now() - start;
        };
        const texts = (change.compare ? ['nya', 'kjv'] : ['nya']).flatMap((id) =>
          library.chapter(id, change.at.book, change.at.chapter).map((verse) => readable(verse.t)));
        const rounds = [];
        for (let i = 0; i < runs; i += 1) {
          // As the reader moves: a change of place saved by the page itself draws nothing more.
          app.go(from);
          laidOut();
          await settle();
          const afresh = timed(() => app.go(change.at));
          const rest = timed(() => app.render({ keepScroll: true })); // what the frame after draws
          await settle();
          const again = timed(() => app.render());
          await settle();
          const scripture = page.querySelector('.scripture');
          const box = document.createElement('div');
          box.style.cssText = 'position: absolute; top: 0; left: 0; visibility: hidden; width: ' + scripture.getBoundingClientRect().width + 'px';
          box.className = 'scripture';
          const floor = timed(() => {
            box.append(...texts.map((text) => Object.assign(document.createElement('p'), { textContent: text })));
            page.append(box);
          });
          box.remove();
          await settle();
          rounds.push({ afresh, rest, again, floor });
        }
        return rounds;`, [change, from, runs]);
    const ratios = rounds.map((round) => round.afresh / round.floor);
    console.log(`${name} (${runs} rounds)`);
    console.log(`  drawn afresh ${spread(rounds.map((round) => round.afresh))} ms`);
    console.log(`  the rest     ${spread(rounds.map((round) => round.rest))} ms (in the frame after)`);
    console.log(`  drawn again  ${spread(rounds.map((round) => round.again))} ms`);
    console.log(`  floor        ${spread(rounds.map((round) => round.floor))} ms`);
    console.log(`  afresh ÷ floor per round: ${ratios.map((ratio) => ratio.toFixed(2)).join(' ')}`);
    console.log(`  afresh ÷ floor ${spread(ratios, 2)} ×; again ÷ floor median ` +
      `${sorted(rounds.map((round) => round.again / round.floor))[Math.floor(runs / 2)].toFixed(2)} ×`);
  }
} finally {
  await reader.quit();
}
