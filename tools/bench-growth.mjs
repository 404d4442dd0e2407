// How the real reader keeps up as the reader's folder grows: folders of 0 / 1,000 / 10,000 /
// 50,000 notes with 500 studies, and of 3 / 10 added Bibles, made with the store's and the
// converter's own code (the added Bibles are the KJV built from its USFM). Prints for each
// folder the start-up beside a blank WebKitGTK window started in the same run; for the notes
// folders opening the notes panel, the first letter in its filter, adding a note (drawn / on
// disk) and changing a highlight; for the Bible folders the first search (the page's thread
// held) and a pattern search beside the engine's own scan of the same folded texts; and adding
// the KJV as a USFM zip again and again, with the web process's memory; and the web process's
// memory after searches of every kind over the added Bibles. Parts named after the runs
// (start-up, notes, search, memory, add) are the only ones run.
//   tests/support/with-desktop node tools/bench-growth.mjs [runs] [part ...]
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startReader } from '../tests/support/webdriver.mjs';
import { webProcesses } from '../tests/support/processes.mjs';
import { startOnce } from '../tests/support/screen-start.mjs';
import { kjvZip } from '../tests/support/zip-file.mjs';
import { readKjvSources } from './bibles/kjv-source.mjs';
import { buildBible } from '../src/js/usfm.js';
import { checkBible } from '../src/js/bible-check.js';
import { cleanNote, cleanStudy } from '../src/js/store.js';
import { storedForm } from '../src/js/library.js';
import { COLORS } from '../src/js/colors.js';

const runs = Number(process.argv[2] ?? 3);
const parts = process.argv.slice(3);
const wanted = (part) => !parts.length || parts.includes(part);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const blank = path.resolve('build/blank-window');
const root = mkdtempSync(path.join(tmpdir(), 'bench-growth-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

const books = await readKjvSources();
const kjv = checkBible(buildBible(books, { name: 'King James Version' }));
const places = kjv.books.flatMap((book) => book.chapters.flatMap((verses, i) =>
  verses.map((verse) => ({ book: book.code, chapter: i + 1, from: verse.n, to: verse.n, text: verse.t }))));

// A fixed sequence of numbers, so every run makes the same folders.
let seed = 7;
const next = (below) => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % below;
};

const updated = (i) => new Date(Date.UTC(2020, 0, 1) + i * 60000).toISOString();
function note(i) {
  const { text, ...place } = places[next(places.length)];
  const kind = i % 10;
  const raw = { id: `note-${i}`, updated: updated(i), ...place };
  if (kind < 4) raw.color = COLORS[i % COLORS.length][0];
  else if (kind < 6) raw.saved = true;
  else if (kind < 9) raw.text = `Thoughts ${i} on this verse: grace, mercy and peace to remember in prayer.`;
  else Object.assign(raw, { words: { bible: 'kjv', start: 0, end: 12, quote: text.slice(0, 12) }, color: 'green' });
  return cleanNote(raw);
}
const study = (i) => cleanStudy({
  id: `study-${i}`, updated: updated(i), title: `Study ${i}`, by: 'Bench', about: 'Walking through a book.',
  steps: [0, 1, 2].map((step) => {
    const { text, ...place } = places[next(places.length)];
    return { title: `Step ${step + 1}`, passages: [place], text: 'Read it slowly.', question: 'What does it say?' };
  }),
});

// A reader folder of `notes` notes, `studies` studies and `bibles` added Bibles; gives its env.
function folder(name, { notes = 0, studies = 0, bibles = 0 }) {
  const data = path.join(root, name);
  const library = path.join(data, 'org.velmora.BibleReader', 'library');
  mkdirSync(path.join(library, 'bibles'), { recursive: true });
  const write = (file, text) => writeFileSync(path.join(library, file), text);
  write('settings.json', JSON.stringify({ main: 'kjv', second: 'nya', compare: false, at: { book: 'JHN', chapter: 3 } }));
  write('notes.json', JSON.stringify(Array.from({ length: notes }, (_, i) => note(i))));
  write('studies.json', JSON.stringify({ list: Array.from({ length: studies }, (_, i) => study(i)), answers: {} }));
  for (let i = 1; i <= bibles; i += 1) {
    const bible = storedForm({ ...kjv, id: `kjv-${i}`, name: `King James copy ${i}` });
    write(`bibles/${bible.id}.json`, JSON.stringify(bible));
  }
  return { ...process.env, XDG_DATA_HOME: data };
}

const notesFolders = [0, 1000, 10000, 50000].map((notes) => [`${notes.toLocaleString('en')} notes, 500 studies`, folder(`notes-${notes}`, { notes, studies: 500 })]);
const bibleFolders = [3, 10].map((bibles) => [`${bibles} added Bibles`, folder(`bibles-${bibles}`, { bibles })]);

// ——— Start-up, each folder beside the blank window ———

if (wanted('start-up')) {
  const starts = new Map([['blank window', []], ...[...notesFolders, ...bibleFolders].map(([name]) => [name, []])]);
  await startOnce(blank); // the first start fills the caches
  await startOnce(binary, notesFolders[0][1]);
  for (let i = 0; i < runs; i += 1) {
    starts.get('blank window').push(await startOnce(blank));
    for (const [name, env] of [...notesFolders, ...bibleFolders]) starts.get(name).push(await startOnce(binary, env));
  }
  const floor = median(starts.get('blank window').map((s) => s.firstInk));
  console.log(`start-up, exec → first text on screen, median of ${runs} (read from the screen every few tens of ms):`);
  for (const [name, list] of starts) {
    const first = median(list.map((s) => s.firstInk));
    console.log(`  ${name.padEnd(26)}${ms(first).padStart(9)}  ${(first / floor).toFixed(2)} × blank` +
      `   process tree PSS ${mib(median(list.map((s) => s.pss)))}`);
  }
}

// ——— In the page ———

// In the page: asked for just before a press, resolves at the first turn after the frame that
// draws what the press changed (so before any work the press left for later).
const DRAWN = 'const drawn = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));';

async function session(env, work) {
  const reader = await startReader(binary, { env });
  try {
    await reader.waitForPage();
    const [web] = webProcesses(binary);
    const resident = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${web}/status`, 'utf8'))[1]);
    return await work(reader, resident);
  } finally {
    await reader.quit();
  }
}

if (wanted('notes')) {
  // Presses and openings are quick, so more of them steady the medians.
  const presses = Math.max(runs, 9);
  const openings = Math.max(runs, 5);
  console.log(`\nnotes (drawn: until the next frame after the press; on disk: until notes.json was written), median of ${presses} presses and ${openings} openings:`);
  for (const [name, env] of notesFolders) {
    await session(env, async (reader, resident) => {
      const changes = await reader.inPage(`${DRAWN}
        const { drain } = await import('/js/store.js');
        const chapter = [...document.querySelectorAll('#page .v')].map((verse) => verse.dataset.verse);
        const out = { added: [], disk: [], highlight: [] };
        for (let i = 0; i < arg; i += 1) {
          document.querySelector('#page .v[data-verse="' + chapter[i] + '"]').click();
          document.getElementById('cta-verse-note').click();
          document.getElementById('note').value = 'A note written during the benchmark';
          // A reader presses Save a moment after the form came up, not in the frame that shows it.
          await new Promise((resolve) => setTimeout(resolve, 100));
          const start = performance.now();
          let frame = drawn();
          document.querySelector('#tools form').requestSubmit();
          await frame;
          out.added.push(performance.now() - start);
          await drain();
          out.disk.push(performance.now() - start);
          const swatch = document.getElementById(i % 2 ? 'cta-verse-blue' : 'cta-verse-green');
          const again = performance.now();
          frame = drawn();
          swatch.click();
          await frame;
          out.highlight.push(performance.now() - again);
          await drain();
        }
        return out;`, presses);
      // Opened, a letter typed into its filter and emptied again, round after round (the panel
      // stays open after the last, for the memory figure): the first letter of all also makes
      // the notes' search texts.
      const panel = [];
      for (let i = 0; i < openings; i += 1) {
        const round = await reader.inPage(`${DRAWN}
          const filter = async (text) => {
            const input = document.getElementById('notes-find');
            const start = performance.now();
            const frame = drawn();
            if (input) {
              input.value = text;
              input.dispatchEvent(new Event('input'));
            }
            await frame;
            return performance.now() - start;
          };
          const start = performance.now();
          const frame = drawn();
          document.getElementById('cta-bar-notes').click();
          await frame;
          const open = performance.now() - start;
          // A letter is typed once the panel has slid in, as a reader's would be.
          await Promise.all(document.getAnimations().map((animation) => animation.finished));
          const letter = await filter('g');
          await filter('');
          if (arg) document.getElementById('cta-bar-notes').click();
          return { open, letter };`, i < openings - 1).catch(() => null); // the driver gives up on a script after 30 s
        if (!round) break;
        panel.push(round);
      }
      const opened = panel.length < openings ? 'did not finish within 30 s'
        : `${ms(median(panel.map((round) => round.open))).padStart(7)}, first letter ${ms(panel[0].letter).padStart(7)}` +
          ` (then ${ms(median(panel.slice(1).map((round) => round.letter)))})`;
      console.log(`  ${name.padEnd(26)} panel ${opened}, web process ${mib(resident())}` +
        `   add a note ${ms(median(changes.added))} drawn / ${ms(median(changes.disk))} on disk   highlight ${ms(median(changes.highlight))} drawn`);
    });
  }
}

if (wanted('search')) {
  const searches = Math.max(runs, 7);
  console.log(`\nsearch over the added Bibles (the floor: the engine's own expressions on the same folded texts), median of ${searches}:`);
  for (const [name, env] of bibleFolders) {
    await session(env, async (reader, resident) => {
      const row = await reader.inPage(`
        const { find } = await import('/js/find.js');
        const { library } = await import('/js/library.js');
        const { comparedForm, verses } = await import('/js/search.js');
        const ids = [...library.bibles.values()].filter((bible) => bible.added).map((bible) => bible.id);
        // The longest the page's thread goes without a turn while the first search runs.
        let longest = 0;
        let last = performance.now();
        const beat = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 1);
        const words = { text: 'faith', match: 'words', whole: false, capitals: false, area: 'all' };
        let start = performance.now();
        const searching = find(words, { ids });
        const held = performance.now() - start;
        await searching;
        const first = performance.now() - start;
        clearInterval(beat);
        const request = { text: '\\\\w*ness\\\\b', match: 'pattern', whole: false, capitals: false, area: 'all' };
        const result = await find(request, { ids }); // the first of a form makes its texts
        const form = comparedForm(request);
        const texts = [...verses(ids.map((id) => library.bibles.get(id)), 'all', () => false)].map((item) => form(item.text));
        const pattern = new RegExp(request.text, 'giu');
        // Taken in turns, so that whatever else the machine does weighs on both alike.
        const times = [];
        const floors = [];
        let total = 0;
        for (let i = 0; i < arg; i += 1) {
          start = performance.now();
          await find(request, { ids });
          times.push(performance.now() - start);
          start = performance.now();
          total = 0;
          for (const text of texts) {
            pattern.lastIndex = 0;
            if (pattern.test(text)) total += 1;
          }
          floors.push(performance.now() - start);
        }
        const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
        return { bibles: ids.length, held, longest, first, verses: result.total, total, ms: median(times), floor: median(floors) };`, searches);
      console.log(`  ${name.padEnd(26)} first search ${ms(row.first)}, the page's thread held ${ms(row.held)} (longest without a turn ${ms(row.longest)})` +
        `   pattern ${ms(row.ms)} (${row.verses} verses), floor ${ms(row.floor)} (${row.total}), ${(row.ms / row.floor).toFixed(2)} ×` +
        `   web process ${mib(resident())}`);
    });
  }
}

// The web process's PSS and USS (its pages shared with no other process), in KiB.
function memory(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)[1]);
  return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty') };
}
const both = ({ pss, uss }) => `PSS ${mib(pss)} / USS ${mib(uss)}`;

if (wanted('memory')) {
  // One search of each kind over every added Bible, as a reader would make them one after another.
  const everyKind = [
    { text: 'faith', match: 'words' },
    { text: 'son of man', match: 'phrase' },
    { text: 'faith hope*', match: 'any' },
    { text: 'lord god', match: 'words', whole: true },
    { text: 'Lord', match: 'words', whole: true, capitals: true },
    { text: '\\w*ness\\b', match: 'pattern' },
    { text: 'H7225', match: 'words' },
  ].map((request) => ({ whole: false, capitals: false, area: 'all', ...request }));
  console.log('\nthe web process after searches of every kind over the added Bibles (words, phrase, any, whole word, capitals, pattern, a Strong\'s number), ten seconds after each step:');
  const kept = [];
  for (const [name, env] of bibleFolders) {
    await session(env, async (reader) => {
      const [web] = webProcesses(binary);
      const settled = async () => {
        await new Promise((resolve) => setTimeout(resolve, 10000)); // the collector's own pace
        return memory(web);
      };
      const before = await settled();
      const found = await reader.inPage(`
        const { find } = await import('/js/find.js');
        const { library } = await import('/js/library.js');
        const ids = [...library.bibles.values()].filter((bible) => bible.added).map((bible) => bible.id);
        const found = [];
        for (const request of arg) found.push((await find(request, { ids })).total);
        return found;`, everyKind);
      const after = await settled();
      kept.push({ bibles: Number.parseInt(name, 10), after });
      console.log(`  ${name.padEnd(26)} before searching ${both(before)}, after ${both(after)}` +
        `   (${found.map((total, i) => `${everyKind[i].text} ${total}`).join(', ')})`);
    });
  }
  const [fewer, more] = kept;
  const per = (key) => mib((more.after[key] - fewer.after[key]) / (more.bibles - fewer.bibles));
  console.log(`  each added Bible after them all: PSS ${per('pss')} / USS ${per('uss')} (target ≤ 15 MiB)`);
}

if (wanted('add')) {
  const zip = kjvZip(books);
  const adds = Math.max(runs, 5);
  console.log(`\nadding the KJV as a USFM zip (${(zip.length / 1e6).toFixed(1)} MB) ${adds} times over (the floor: unzipping it and parsing the stored package):`);
  await session(notesFolders[0][1], async (reader, resident) => {
    await reader.inPage('window.benchZip = Uint8Array.from(atob(arg), (c) => c.charCodeAt(0));', zip.toString('base64'));
    const before = resident();
    const seen = [];
    let first;
    for (let i = 0; i < adds; i += 1) {
      if (i === 1) first = resident(); // the added Bible itself is kept: later adds replace it
      seen.push(await reader.inPage(`
        const { library } = await import('/js/library.js');
        const { readZip } = await import('/js/zip.js');
        let start = performance.now();
        const bible = await library.addFrom([new File([window.benchZip], 'engkjv_usfm.zip')]);
        const ms = performance.now() - start;
        const stored = JSON.stringify(bible);
        start = performance.now();
        await readZip(window.benchZip.buffer, (name) => name.endsWith('.usfm'));
        JSON.parse(stored);
        return { ms, floor: performance.now() - start };`));
    }
    await new Promise((resolve) => setTimeout(resolve, 10000)); // the collector's own pace
    console.log(`  added in ${ms(median(seen.map((s) => s.ms)))}, floor ${ms(median(seen.map((s) => s.floor)))}` +
      `   web process ${mib(before)} before, ${mib(first)} after the first, ${mib(resident())} ten seconds after the last`);
  });
}

rmSync(root, { recursive: true, force: true });
