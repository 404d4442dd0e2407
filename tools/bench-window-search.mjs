// Prints how fast the search runs in the real window (JavaScriptCore) through js/find and its
// worker, over both built-in Bibles, next to a floor measured in the same round: the engine's own
// regular expressions (the words as typed, no every-alphabet forms, with the word edges the search
// puts on every word when a term has "*") tested on the same texts. Prints each round's ratio,
// then min, median and max.
//   tests/support/with-desktop node tools/bench-window-search.mjs [rounds]
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';
import { queries } from './bench-queries.mjs';

const rounds = Number(process.argv[2] ?? 9);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const spread = (values) => {
  const list = sorted(values);
  return `min ${list[0].toFixed(2)}, median ${median(list).toFixed(2)}, max ${list.at(-1).toFixed(2)}`;
};

const reader = await startReader(binary);
try {
  await reader.waitForPage();
  const first = await reader.inPage(`
    const { find } = await import('/js/find.js');
    const start = performance.now();
    const searching = find({ text: 'faith', match: 'words', whole: false, capitals: false, area: 'all' }, { ids: ['nya', 'kjv'] });
    const held = performance.now() - start;
    await searching;
    return { ms: performance.now() - start, held };`);
  console.log(`first search after start: ${first.ms.toFixed(0)} ms, of which the page's own thread was held ${first.held.toFixed(0)} ms`);
  console.log(`median of ${rounds} rounds, nya and kjv, whole Bible (floor: the engine's own expressions on the same texts):`);
  for (const [text, match] of queries) {
    const row = await reader.inPage(`
      const { find } = await import('/js/find.js');
      const { library } = await import('/js/library.js');
      const { comparedForm, verses } = await import('/js/search.js');
      const { text, match, rounds } = arg;
      const request = { text, match, whole: false, capitals: false, area: 'all' };
      const form = comparedForm(request);
      const texts = [...verses(['nya', 'kjv'].map((id) => library.bibles.get(id)), 'all', () => false)].map((item) => form(item.text));
      const escape = (words) => words.replace(/[\\\\^$.*+?()[\\]{}|/]/g, '\\\\$&');
      const typed = match === 'pattern' ? text : text.toLowerCase();
      // "*" is any run of word characters, and a term with it puts word edges on every term.
      const word = (term) => term.split('*').map(escape).join('\\\\w*');
      const edged = typed.includes('*') ? (body) => '\\\\b(?:' + body + ')\\\\b' : (body) => body;
      const terms = match === 'pattern' ? [typed] : match === 'phrase' ? [escape(typed)]
        : match === 'any' ? [edged(typed.split(' ').map(word).join('|'))]
        : typed.split(' ').map((term) => edged(word(term)));
      const plain = terms.map((term) => new RegExp(term, match === 'pattern' ? 'giu' : 'gu'));
      const floor = () => {
        const start = performance.now();
        let total = 0;
        for (const compared of texts) {
          if (plain.every((pattern) => { pattern.lastIndex = 0; return pattern.test(compared); })) total += 1;
        }
        return [performance.now() - start, total];
      };
      const result = await find(request, { ids: ['nya', 'kjv'] }); // the first of a form makes its texts
      const ours = [];
      const floors = [];
      let plainTotal = 0;
      for (let i = 0; i < rounds; i += 1) {
        const start = performance.now();
        await find(request, { ids: ['nya', 'kjv'] });
        ours.push(performance.now() - start);
        const [ms, total] = floor();
        floors.push(ms);
        plainTotal = total;
      }
      return { verses: result.total, plainTotal, ours, floors };`, { text, match, rounds });
    const ratios = row.ours.map((ms, i) => ms / row.floors[i]);
    console.log(`  ${match.padEnd(8)}${text.padEnd(24)}${String(row.verses).padStart(6)} verses` +
      `${median(row.ours).toFixed(1).padStart(9)} ms   floor${median(row.floors).toFixed(1).padStart(8)} ms (${row.plainTotal} verses)` +
      `   ratio ${spread(ratios)} ×`);
    console.log(`          per round: ${ratios.map((ratio) => ratio.toFixed(2)).join(' ')}`);
  }
} finally {
  await reader.quit();
}
