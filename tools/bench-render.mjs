// Prints how long the reading page takes to draw chapters and to apply a highlight, in
// Chromium over the built-in Bibles (median of N runs, layout included).
//   node tools/bench-render.mjs [runs]
import { startPreview, inPage } from '../tests/support/reader-page.mjs';

const runs = Number(process.argv[2] ?? 30);
const preview = await startPreview();
const page = await preview.open({ settings: { main: 'nya', second: 'kjv', compare: false } });

const cases = [
  ['Genesis 1 alone', { compare: false, at: { book: 'GEN', chapter: 1 } }, 'render'],
  ['John 3 side by side', { compare: true, at: { book: 'JHN', chapter: 3 } }, 'render'],
  ['Psalm 119 side by side', { compare: true, at: { book: 'PSA', chapter: 119 } }, 'render'],
  ['highlight change, John 3 side by side', { compare: true, at: { book: 'JHN', chapter: 3 } }, 'highlight'],
];
for (const [name, change, kind] of cases) {
  const median = await inPage(page, async (m, [settingsChange, what, count]) => {
    m.store.settings.save(settingsChange);
    m.app.refresh();
    const times = [];
    for (let i = 0; i < count; i += 1) {
      const start = performance.now();
      if (what === 'render') {
        m.app.render();
      } else {
        m.app.openTools({ from: '16' }); // the verse tools as a click on verse 16 opens them
        document.getElementById(i % 2 ? 'cta-verse-blue' : 'cta-verse-green').click();
      }
      document.body.getBoundingClientRect(); // include the layout the drawing causes
      void document.getElementById('page').offsetHeight;
      times.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  }, [change, kind, runs]);
  console.log(`${name}: median ${median.toFixed(1)} ms (${runs} runs)`);
}
await preview.close();
