// Orca itself, listening as a blind reader goes through the reader by keys alone: tools/orca-walk
// runs the walk (Debian's Orca with its speech off and its log on) and prints what Orca said at
// each step, which is held here to what a sighted reader sees at that step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

// The walk's steps: "== what [keys]" and the lines said after it.
function steps(printed) {
  return printed.split(/^== /m).slice(1).map((block) => {
    const [title, ...said] = block.split('\n');
    return { title: title.replace(/ \[.*$/, ''), said: said.map((line) => line.trim()).filter(Boolean).join(' | ') };
  });
}

test('Orca says what each step of the walk shows: place, chapter read on, tools, chosen words, note, search, panel', async () => {
  const { stdout } = await promisify(execFile)(path.resolve('tools/orca-walk'), [binary],
    { env: { ...process.env, ORCA_WALK_INSIDE: '1' }, timeout: 300000, maxBuffer: 1 << 20 });
  const walk = steps(stdout);
  const heard = (title) => walk.find((step) => step.title === title)?.said ?? `(no step “${title}”)`;
  const expected = [
    ['F6 to the place button', /Genesis 1 combo box/],
    ['F6 to the page', /landmark Genesis 1 .*article.* \| 1\sPachiyambi/], // the number's space is a no-break one
    ['Down: the chapter read on', /lapansi/],
    ['Enter: the verse tools', /Highlight yellow toggle button/],
    ['Tab to "Choose words"', /Choose words push button/],
    ['Shift+Ctrl+Right: a word chosen', /^\S+$/],
    ['Enter: the tools for the words', /Note push button.* \| for “\S+”/],
    ['Enter on Note', /My note entry/],
    ['Tab to Save', /Save note push button/],
    ['Enter: saved', /Note push button.* \| Note saved/],
    ['Enter: the count and the first hit', /landmark Search .*Mulungu.*push button.* \| \d+ verses in \d+ books/],
    ['Enter on the hit', /landmark Genesis 1 .*article/],
    ['Tab: the verse tools', /Highlight yellow toggle button/],
    ['Enter: the notes panel', /landmark My notes/],
  ];
  // Ctrl+F's box is not held to its words: Orca 43 says it in most runs, not in all (the box
  // is reached, as the search after it shows).
  for (const [title, said] of expected) assert.match(heard(title), said, `${title}: ${JSON.stringify(walk)}`);
});
