// The USFM sets the conversion benchmarks run: the KJV's 66 books, the four real sets in
// data/fixtures, two made-up books of about 1.4 MB whose every verse opens a footnote or added
// words that are never closed, and a made-up Bible of about 5 MB written as whole real Bibles
// are: aligned words, open milestones, titles holding verse 1, major headings before
// chapters, sidebars, lists and tables. Each set is [name, list of book texts].
import { BOOK_CODES } from '../src/js/books.js';
import { readKjvSources } from './bibles/kjv-source.mjs';
import { fixtureSets } from '../tests/support/fixtures.mjs';

const unclosed = (opening) => {
  let text = '\\id GEN\n\\c 1\n';
  for (let n = 1; n <= 16000; n += 1) text += `${`\\v ${n} ${opening} `.padEnd(87, 'words ')}\n`;
  return [text];
};

const wholeBible = () => BOOK_CODES.map((code) => {
  let text = `\\id ${code}\n\\toc2 ${code}\n`;
  for (let chapter = 1; chapter <= 12; chapter += 1) {
    text += `\\ms Part ${chapter}\n\\c ${chapter}\n\\d\n\\v 1 A song~of ascents.\n\\q1 Sing\\f + \\ft note\\f*\n`;
    for (let verse = 2; verse <= 24; verse += 1) {
      text += `\\p\n\\v ${verse} \\zaln-s |x-strong="H${verse}" x-lemma="word"\\*\\w In|x-occurrence="1" x-occurrences="1"\\w*\\zaln-e\\*` +
        ' \\k-s | x-tw="rc://*/tw/dict/bible/kt/god"\n\\w the|x-occurrence="1"\\w* \\w beginning|x-occurrence="1"\\w*\\k-e\\*' +
        '\\q1\\add was\\add* the Word,\n\\q2\\w and|x-occurrence="1"\\w* the Word was with God.\n';
    }
    text += '\\esb \\cat People\\cat*\n\\s1 About\n\\p A sidebar.\\esbe\n\\lh Tribes\n\\li1 One\n\\lf Two.\n' +
      '\\tr \\tc1 All\\tcr1-2 Total: 186,400\n\\s1 After\n\\p End of the chapter.\n';
  }
  return text;
});

export async function usfmSets() {
  const sets = [['KJV', await readKjvSources()]];
  for (const { name, texts } of await fixtureSets()) sets.push([name, texts]);
  sets.push(['16,000 unclosed footnotes', unclosed('\\f + \\ft a note')], ['16,000 unclosed added words', unclosed('\\add')],
    ['a whole Bible of newer markup', wholeBible()]);
  return sets;
}
