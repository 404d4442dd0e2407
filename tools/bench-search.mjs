// Prints how fast the search runs in Chromium through js/find and its real worker, over both
// built-in Bibles: the first search after start (Bibles sent to a new worker, their texts
// folded) and the median of each query of a fixed list.
//   node tools/bench-search.mjs [rounds]
import { serveFolder } from '../tests/support/static-server.mjs';
import { launchBrowser } from '../tests/support/browser.mjs';
import { queries } from './bench-queries.mjs';

const rounds = Number(process.argv[2] ?? 9);

const server = await serveFolder('src');
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const blank = `${server.url}blank.html`; // the origin without the reading page running in it
  await page.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Bench</title>' }));
  await page.goto(blank);
  const figures = await page.evaluate(async ({ queries, rounds }) => {
    const { library } = await import('/js/library.js');
    const { find, forget } = await import('/js/find.js');
    await library.load();
    const ids = ['nya', 'kjv'];
    const timed = async (text, match) => {
      const start = performance.now();
      const result = await find({ text, match, whole: false, capitals: false, area: 'all' }, { ids });
      return [performance.now() - start, result];
    };
    const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
    const [first] = await timed('faith', 'words');
    const again = [];
    for (let i = 0; i < rounds; i += 1) {
      forget();
      again.push((await timed('faith', 'words'))[0]);
    }
    const rows = [];
    for (const [text, match] of queries) {
      const [, result] = await timed(text, match); // the first pattern search folds its own texts
      const times = [];
      for (let i = 0; i < rounds; i += 1) times.push((await timed(text, match))[0]);
      rows.push({ text, match, verses: result.total, books: result.books, ms: median(times) });
    }
    return { first, again: median(again), rows };
  }, { queries, rounds });

  console.log(`first search after start: ${figures.first.toFixed(0)} ms; ` +
    `with a new worker after forget: median ${figures.again.toFixed(0)} ms (${rounds} rounds)`);
  console.log(`median of ${rounds} rounds, nya and kjv, whole Bible:`);
  for (const { text, match, verses, books, ms } of figures.rows) {
    console.log(`  ${match.padEnd(8)}${text.padEnd(24)}${String(verses).padStart(6)} verses${String(books).padStart(4)} books${ms.toFixed(1).padStart(9)} ms`);
  }
} finally {
  await browser.close();
  server.close();
}
