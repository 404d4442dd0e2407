import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BOOK_CODES, FIRST_NEW_TESTAMENT } from '../../src/js/books.js';
import { parseBook, buildBible, countVerses, readBooks } from '../../src/js/usfm.js';
import { checkBible } from '../../src/js/bible-check.js';

const book = (body, head = '\\id GEN\n\\toc2 Alpha\n') => parseBook(head + body);
const verses = (body) => book(body).chapters.flat();

test('the book list has the 66 books with Matthew opening the New Testament', () => {
  assert.equal(BOOK_CODES.length, 66);
  assert.equal(new Set(BOOK_CODES).size, 66);
  assert.equal(BOOK_CODES[FIRST_NEW_TESTAMENT], 'MAT');
  assert.deepEqual([BOOK_CODES[0], BOOK_CODES[65]], ['GEN', 'REV']);
});

test('the worked example', () => {
  const source = '\\id GEN\n\\toc2 Alpha\n\\c 1\n\\s1 Beginning\n\\p\n' +
    '\\v 1 one two \\add three\\add* four\\f + \\fr 1.1 \\ft a note\\f*\n\\q1\n\\v 2 five\n\\q2 six\n';
  assert.deepEqual(parseBook(source), {
    code: 'GEN', name: 'Alpha',
    chapters: [[
      { n: '1', t: 'one two *three* four', h: ['Beginning'], p: 'p', f: [{ k: 'f', at: 20, r: '1.1', t: ['a note'] }] },
      { n: '2', t: 'five\nsix', p: 'q' },
    ]],
  });
});

test('books that are not among the 66 are left out', () => {
  for (const code of ['TOB', 'FRT', 'GLO']) assert.equal(parseBook(`\\id ${code}\n\\c 1\n\\v 1 a`), null, code);
  assert.equal(parseBook('\\c 1\n\\v 1 no identity'), null);
});

test('the name comes from toc2, then the running header, then the code', () => {
  assert.equal(parseBook('\\id MRK\n\\h Marko\n\\toc2 Mark  the\tGospel\n').name, 'Mark the Gospel');
  assert.equal(parseBook('\\id MRK\n\\h Marko\n\\c 1').name, 'Marko');
  assert.equal(parseBook('\\id MRK\n\\h1 Not plain\n\\c 1').name, 'MRK');
});

test('verse text keeps what the reader sees and drops everything else', () => {
  const cases = [
    ['footnote and cross reference removed', '\\v 1 a\\f + \\fr 1:1 \\ft note\\f* b\\x - \\xo 1 \\xt Jn 1\\x*', 'a b'],
    ['an unclosed footnote becomes text', '\\v 1 a \\f + \\fr 1:1 \\ft note', 'a + 1:1 note'],
    ['a footnote left open goes with the next one', '\\v 1 a \\f + b \\f + c\\f* d \\x - e', 'a d - e'],
    ['a cross reference inside a footnote goes with it', '\\v 1 a\\f + \\x - y\\x* z\\f* b', 'a b'],
    ['words keep their word, not its attributes', '\\v 1 \\w grace|strong="G5485"\\w* and \\+w peace\\+w*', 'grace and peace'],
    ['adjacent added spans merge', '\\v 1 a \\add b\\add* \\add c\\add* d', 'a *b c* d'],
    ['literal asterisks are removed', '\\v 1 five * stars**', 'five stars'],
    ['a long run of letters keeps every letter, its closing marker none', `\\v 1 ${'a'.repeat(40000)}* \\wj b\\wj*`,
      `${'a'.repeat(40000)} b`],
    ['character styles leave their content', '\\v 1 \\wj Come\\wj* \\nd Lord\\nd* \\bdit x\\bdit*', 'Come Lord x'],
    ['a pilcrow goes', '\\v 1 ¶ Then', 'Then'],
    ['published verse numbers go', '\\v 1 \\vp 1a\\vp* text', 'text'],
    ['table cells are spaced', '\\v 1 \\tr \\tc1 one\\tc2 two', 'one two'],
  ];
  for (const [what, body, text] of cases) assert.equal(verses(`\\c 1\n${body}`)[0].t, text, what);
});

// USFM 3 files from translation tools: word alignment, milestones, attributes, styles the
// converter has no name for. None of it may reach the reader, and no word may be lost.
test('newer markup leaves no trace in verse text or headings', () => {
  const shown = (body) => verses(`\\c 1\n${body}`).map((v) => (v.h ? [v.n, v.t, v.h] : [v.n, v.t]));
  const cases = [
    ['aligned words keep every word',
      '\\v 1 \\zaln-s |x-strong="G37390" x-lemma="ἀναγγέλλω"\\*\\w they|x-occurrence="1" x-occurrences="1"\\w*\\zaln-e\\*\n' +
      '\\zaln-s |x-strong="G1473"\\*\\zaln-s |x-strong="G2532"\\*\\w and|x-occurrence="1"\\w*\n\\w we|x-occurrence="1"\\w*\\zaln-e\\*\\zaln-e\\*',
      [['1', 'they and we']]],
    ['milestones go whole, leaving no space',
      '\\v 1 \\qt-s |sid="qt_123" who="Pilate"\\*“Are you?”\\qt-e |eid="qt_123"\\* \\ts-s\\*he\\ts-e\\* said\n\\ts\\*\n' +
      '\\v 2 \\vid|MRK 4:26\\*a\\qt1-s |who="x"\\*b\\qt1-e\\*\n\\list-s\\*\\v 3 c \\k-s |key\\*d\\k-e\\* e\\*f',
      [['1', '“Are you?” he said'], ['2', 'ab'], ['3', 'c d ef']]],
    ['attributes of every character style go',
      '\\s1 About \\jmp |link-id="article-john"\\jmp*John\n\\v 1 lema sabachthani?”|lang="Aramic"\\tl* \\wj a \\+tl b|lang="x"\\+tl*\\wj*',
      [['1', 'lema sabachthani?” a b', ['About John']]]],
    ['closing markers without a name of their own go',
      '\\v 1 \\liv1 Living\\liv1* and \\ta ta\\ta* Y\\qac H\\qac*WH \\+xt x\\+xt* end\\xt*',
      [['1', 'Living and ta YHWH x end']]],
    ['a stray closing marker never hides a heading', '\\v 1 a\\s*\n\\s Head\n\\v 2 b', [['1', 'a'], ['2', 'b', ['Head']]]],
    ['range headings are headings and categories belong to notes',
      '\\v 1 a\n\\s1 Herod dies\n\\sr Acts 12:20-23\n\\v 2 \\cat People\\cat*b \\cat History \\cat*c',
      [['1', 'a'], ['2', 'b c', ['Herod dies', 'Acts 12:20-23']]]],
  ];
  for (const [what, body, expected] of cases) assert.deepEqual(shown(body), expected, what);
});

// Constructs of whole real Bibles: no word lost, no marker shown, no heading dropped.
test('real Bibles keep every word and heading of their less common constructs', () => {
  const cases = [
    ['a bare paragraph or poetry marker before a stripped span keeps its place and the next word',
      '\\c 1\n\\v 1 three\\p\\f + \\ft a note\\f*four\n\\v 2 \\m\\w five|strong="H1"\\w* six\n' +
      '\\v 3 one\\q1\\wj two\\wj*\\q2\\add three\\add*\n\\v 4 a\\p\\zaln-s |x-strong="H1"\\*\\w These|x-occurrence="1"\\w*\\zaln-e\\*',
      [[{ n: '1', t: 'three\nfour', p: 'p', f: [{ k: 'f', at: 6, t: ['a note'] }] }, { n: '2', t: 'five six', s: [[0, 4, 'H1']] },
        { n: '3', t: 'one\ntwo\n*three*' }, { n: '4', t: 'a\nThese', s: [[2, 7, 'H1']] }]]],
    ['a tilde is a no-break space', '\\c 1\n\\v 1 Reuben~~46,500;', [[{ n: '1', t: 'Reuben\u00A0\u00A046,500;', p: 'p' }]]],
    ['start and end milestones left open go with their attributes',
      '\\c 1\n\\v 1 \\k-s | x-tw="rc://*/tw/dict/bible/kt/jesus"\n\\w Jesus|x-occurrence="1"\\w*\\k-e\\* said\n' +
      '\\v 2 \\qt-s |who="Jesus"\n“Come”\\qt-e\n\\v 3 d',
      [[{ n: '1', t: 'Jesus said', p: 'p' }, { n: '2', t: '“Come”' }, { n: '3', t: 'd' }]]],
    ['a heading inside the last verse of a chapter stays with that verse',
      '\\c 1\n\\p\n\\v 31 Desire the greater gifts.\n\\s1 Love\n\\p And I will show you.\n\\c 2\n\\p\n\\v 1 If I speak',
      [[{ n: '31', t: 'Desire the greater gifts.\nAnd I will show you.', h: ['Love'], p: 'p' }], [{ n: '1', t: 'If I speak', p: 'p' }]]],
    ['headings before a chapter open it',
      '\\c 1\n\\v 1 a\n\\s1 Kept\n\\ms Book Two\n\\mr (Psalms 42–72)\n\\c 2\n\\d For the director.\n\\q1\n\\v 1 b',
      [[{ n: '1', t: 'a', p: 'p' }], [{ n: '1', t: 'b', h: ['Kept', 'Book Two', '(Psalms 42–72)', { d: 'For the director.' }], p: 'q' }]]],
    ['a title paragraph holding verse 1 gives it its title',
      '\\c 1\n\\d \\v 1 A Psalm of David, \\wj when\\wj* he fled.\n\\q1 O LORD, how many\n\\q2 are my foes!\n\\v 2 Many',
      [[{ n: '1', t: 'O LORD, how many\nare my foes!', h: [{ d: 'A Psalm of David, when he fled.' }], p: 'q' }, { n: '2', t: 'Many' }]]],
    ['a title paragraph holding two verses is verse text',
      '\\c 1\n\\d\n\\v 1 a\n\\v 2 b\n\\q1 c', [[{ n: '1', t: 'a', p: 'p' }, { n: '2', t: 'b\nc' }]]],
    ['list headers and footers start lines',
      '\\c 1\n\\v 1 These are the tribes:\n\\lh Tribes\n\\li1 Reuben\n\\li1 Simeon\n\\lf Two tribes.',
      [[{ n: '1', t: 'These are the tribes:\nTribes\nReuben\nSimeon\nTwo tribes.', p: 'p' }]]],
    ['study sidebars go whole',
      '\\c 1\n\\v 1 a\n\\esb \\cat People\\cat*\n\\ms Moses\n\\p Moses was a prophet.\\esbe\n\\p b\n\\v 2 c',
      [[{ n: '1', t: 'a\nb', p: 'p' }, { n: '2', t: 'c' }]]],
    ['table cells spanning columns are cells', '\\c 1\n\\v 1 \\tr \\tc1 Tribe\\tcr1-2 Total: 186,400',
      [[{ n: '1', t: 'Tribe Total: 186,400', p: 'p' }]]],
  ];
  for (const [what, body, chapters] of cases) assert.deepEqual(book(body).chapters, chapters, what);
});

test('notes and Strong\'s numbers are kept where they stood', () => {
  const gen = (chapter, from, to = from) => ({ book: 'GEN', chapter, from, to });
  const cases = [
    ['a footnote with its origin, quotation and alternative',
      '\\v 1 In the beginning\\f + \\fr 1.1 \\fq beginning: \\ft Or, \\fqa first\\fqa* time\\f* God.',
      [{ n: '1', t: 'In the beginning God.', f: [{ k: 'f', at: 16, r: '1.1', t: [{ q: 'beginning:' }, ' Or, ', { qa: 'first' }, ' time'] }] }]],
    ['an endnote is a footnote, its other styles plain text',
      '\\v 1 a \\fe * \\fk key \\ft \\+wj said\\+wj* \\fv 2\\fv*\\fe* b',
      [{ n: '1', t: 'a b', f: [{ k: 'f', at: 2, t: ['key said 2'] }] }]],
    ['a cross reference and the places it names',
      '\\v 1 a\\x - \\xo 1:1 \\xt Gen 1:3-5; 2:4; Jn 3:16; Nowhere 3:1\\x*',
      [{ n: '1', t: 'a', f: [{ k: 'x', at: 1, r: '1:1', t: ['Gen 1:3-5; 2:4; Jn 3:16; Nowhere 3:1'],
        x: [gen(1, '3', '5'), gen(2, '4'), { book: 'JHN', chapter: 3, from: '16', to: '16' }] }] }]],
    ['a footnote naming a chapter', '\\v 1 a\\f + \\ft See \\xt Exodus 3\\xt*.\\f*',
      [{ n: '1', t: 'a', f: [{ k: 'f', at: 1, t: ['See Exodus 3.'], x: [{ book: 'EXO', chapter: 3 }] }] }]],
    ['a note left open ends at the next verse', '\\v 1 a\\f + \\ft open\n\\v 2 b\\f + \\ft shut\\f*',
      [{ n: '1', t: 'a', f: [{ k: 'f', at: 1, t: ['open'] }] }, { n: '2', t: 'b', f: [{ k: 'f', at: 1, t: ['shut'] }] }]],
    ['and at the next chapter', '\\v 1 a\\x - \\xt Gen 1:1\n\\c 2\n\\v 1 b\\x*',
      [{ n: '1', t: 'a', f: [{ k: 'x', at: 1, t: ['Gen 1:1'], x: [gen(1, '1')] }] }, { n: '1', t: 'b', p: 'p' }]],
    ['and at a paragraph', '\\v 1 a\\f + \\ft open\n\\p b',
      [{ n: '1', t: 'a\nb', f: [{ k: 'f', at: 1, t: ['open'] }] }]],
    ['the notes of a heading go to the next verse', '\\v 1 a\n\\s1 Head\\f + \\ft h\\f*\n\\v 2 b',
      [{ n: '1', t: 'a' }, { n: '2', t: 'b', h: ['Head'], f: [{ k: 'f', at: 0, t: ['h'] }] }]],
    ['Strong\'s numbers of words, without prefixes, leading zeros and the letters of extended numbers',
      '\\v 1 In the \\w beginning|strong="H07225"\\w* \\+w God|lemma="x" strong="strong:H430,X1"\\+w* \\w was|x="1"\\w* \\w made|strong="H1254a"\\w*',
      [{ n: '1', t: 'In the beginning God was made', s: [[7, 16, 'H7225'], [17, 20, 'H430'], [25, 29, 'H1254']] }]],
    ['and of aligned words, nested ones on the same span',
      '\\v 1 \\zaln-s |x-strong="b:H7225"\\*\\zaln-s |x-strong="H0853"\\*\\w In|x-occurrence="1"\\w* \\w beginning\\w*' +
      '\\zaln-e\\*\\zaln-e\\* \\zaln-s |x-strong="G0026"\\*\\add love\\add*\\zaln-e\\* \\zaln-s |x-strong="x"\\*\\w no\\w*\\zaln-e\\*',
      [{ n: '1', t: 'In beginning *love* no', s: [[0, 12, 'H7225 H853'], [13, 19, 'G26']] }]],
    ['a word marker never closed is passed over for the next word that is',
      '\\v 1 \\w a\\w b|strong="H2"\\w* c', [{ n: '1', t: 'ab c', s: [[1, 2, 'H2']] }]],
    ['a word after a no-break space, closed as a nested one, beside a style of its own',
      '\\v 1 \\wj x\\wj* \\w\u00A0y|strong="G3"\\+w* z', [{ n: '1', t: 'x y z', s: [[2, 3, 'G3']] }]],
    ['words side by side with the same number each keep their own span',
      '\\v 1 \\+w a|strong="H5"\\+w*\\w b|strong="H5"\\w*', [{ n: '1', t: 'ab', s: [[0, 1, 'H5'], [1, 2, 'H5']] }]],
  ];
  for (const [what, body, expected] of cases) {
    const found = verses(`\\c 1\n${body}`);
    if (found[0]?.p === 'p') delete found[0].p;
    assert.deepEqual(found, expected, what);
  }
});

// Faults of whole real Bibles that lost verses, chapters, headings or books, or showed markup:
// one row each, in the chapters they give.
test('real Bibles lose no verse, heading or book and show no markup', () => {
  const cases = [
    ['a footnote left open ends at the next verse, though a later one is closed',
      '\\c 10\n\\v 25 a\\f + \\ft open\n\\v 26 b\n\\v 27 c\\f + \\ft shut\\f*',
      [[['25', 'a'], ['26', 'b'], ['27', 'c']]], (chapters) => chapters.slice(9)],
    ['and so does a cross reference', '\\c 1\n\\v 1 a\\x - \\xt Gen 1:1\n\\v 2 b\\x - \\xt Gen 2:1\\x*',
      [[['1', 'a'], ['2', 'b']]]],
    ['and the other spans removed up to their closing marker',
      '\\c 1\n\\v 1 a \\va 2\n\\v 2 b\\va* \\fig pic\n\\p\n\\v 3 c\\fig* \\rq Jn 1\n\\v 4 d\\rq*',
      [[['1', 'a'], ['2', 'b'], ['3', 'c'], ['4', 'd']]]],
    ['a sidebar left open ends at the next verse or chapter',
      '\\c 1\n\\v 1 a \\esb side\n\\p more\n\\v 2 b \\esb\n\\c 2\n\\v 1 c\\esbe',
      [[['1', 'a'], ['2', 'b']], [['1', 'c']]]],
    ['added words left open end at the next verse', '\\c 1\n\\v 1 a \\add b\n\\v 2 c\\add* d',
      [[['1', 'a *b*'], ['2', 'c d']]]],
    ['a chapter number used twice keeps both copies, the later verses after the others',
      '\\c 13\n\\v 1 a\n\\v 2 b\n\\c 14\n\\v 1 c\n\\c 13\n\\v 3 d\n\\v 2 e',
      [[['1', 'a'], ['2', 'b'], ['3', 'd'], ['2', 'e']], [['1', 'c']]], (chapters) => chapters.slice(12)],
    ['every kind of heading before a chapter opens it',
      '\\c 1\n\\v 1 a\n\\s Part\n\\s2 Part two\n\\sp Speaker\n\\c 2\n\\v 1 b',
      [[['1', 'a']], [['1', 'b', ['Part', 'Part two', 'Speaker']]]]],
    ['a chapter marker glued to its number', '\\c 17\n\\v 1 your face.\\c18\n\\v 1 I love you',
      [[['1', 'your face.']], [['1', 'I love you']]], (chapters) => chapters.slice(16)],
    ['a verse number glued to its word, or its marker to the number',
      '\\c 1\n\\v 28therefore go\n\\v29 and\n\\v 30a so\n\\v 31b-32 end',
      [[['28', 'therefore go'], ['29', 'and'], ['30a', 'so'], ['31b-32', 'end']]]],
    ['a book named by another common code', '\\c 1\n\\v 1 a', [[['1', 'a']]], (chapters) => chapters, '\\id NAH\n'],
    ['no markup, control character or optional break shown',
      '\\c 1\n\\v 1 the // song\\\\q2 of\u0000 songs\u0007\n\\v 2 see https://example.org/a',
      [[['1', 'the song\nof songs'], ['2', 'see https://example.org/a']]]],
    ['restored text and peripheral divisions are not verse text',
      '\\c 22\n\\v 21 Amen.\n\\restore 2024\n\\periph Index|id="maps"\n\\p A map.\n\\s Places\n\\p Jerusalem',
      [[['21', 'Amen.']]], (chapters) => chapters.slice(21)],
    ['verses before the first chapter marker open chapter 1, as do those of chapter 0',
      '\\v 1 a\n\\c 0\n\\v 2 b\n\\c 1\n\\v 1 c\n\\c 2\n\\v 1 d', [[['1', 'a'], ['2', 'b'], ['1', 'c']], [['1', 'd']]]],
    ['a book of one chapter without a chapter marker', '\\p\n\\v 1 a\n\\v 2 b', [[['1', 'a'], ['2', 'b']]],
      (chapters) => chapters, '\\id JUD\n'],
    ['words before a chapter\'s first verse go on in the verse before, at the book\'s start in its first',
      '\\usfm 3.0\n\\ip An introduction\n\\iq1 of lines\n\\ili1 and lists\n\\iex goes.\n\\p Before\n\\c 1\n\\v 60 hai\n' +
      '\\c 2\n\\s Head\n\\p kakafih.\n\\v 1 Stephen',
      [[['60', 'Before hai\nkakafih.']], [['1', 'Stephen', ['Head']]]]],
    ['a verse marker without a number goes on in the verse before', '\\c 1\n\\v 1 a\n\\v b\n\\c 2\n\\v c\n\\v 1 d',
      [[['1', 'a b c']], [['1', 'd']]]],
    ['words after an open milestone\'s named attributes are verse text',
      '\\c 1\n\\v 1 \\qt-s |who="Jesus" Come\\qt-e\\* here \\qt-s |Jesus\n\\v 2 b', [[['1', 'Come here'], ['2', 'b']]]],
  ];
  for (const [what, body, expected, part = (chapters) => chapters, head = '\\id GEN\n'] of cases) {
    const found = book(body, head);
    const shown = part(found.chapters).map((chapter) => chapter.map((v) => (v.h ? [v.n, v.t, v.h] : [v.n, v.t])));
    assert.deepEqual(shown, expected, what);
  }
});

// Whatever rule of the converter a source meets, no word of its verses is lost or doubled: the
// words meant as verse text are w and a number, all others (notes, headings, introductions)
// are not; a title made from verse 1 keeps its words in the verse's headings.
test('every word of a source\'s verses is in its package, once', () => {
  const sources = [
    ['ordinary chapters', '\\c 1\n\\s1 Head\n\\p\n\\v 1 w1 w2\n\\q1 w3\n\\v 2 w4 \\add w5\\add*\n\\c 2\n\\v 1 w6'],
    ['notes, closed and left open', '\\c 1\n\\v 1 w1\\f + \\ft note\\f* w2\\x - \\xt Gen 1:1\n\\v 2 w3\\f + \\fr 1.2 open\n\\p w4\n\\v 3 w5\\f*'],
    ['spans left open', '\\c 1\n\\v 1 w1 \\add w2\n\\v 2 w3 \\esb side\n\\p more\n\\v 3 w4 \\va 4\n\\v 4 w5\\va* \\fig pic\n\\c 2\n\\v 1 w6\\fig*'],
    ['chapters out of order and printed twice', '\\c 2\n\\v 1 w1\n\\c 1\n\\v 1 w2\n\\c 2\n\\v 1 w3\n\\v 2 w4'],
    ['chapter 0 and verses before any chapter', '\\v 1 w1\n\\c 0\n\\v 1 w2\n\\c 1\n\\v 1 w3'],
    ['chapter markers without a usable number', '\\c 1\n\\v 1 w1\n\\c\n\\v 2 w2\n\\c 201\n\\v 1 w3\n\\c 1000000\n\\v 1 w4\n\\c x\n\\v 5 w5'],
    ['verse markers without a number', '\\v w1\n\\c 1\n\\v w2\n\\v 1 w3\n\\v x w4\n\\v \\v 2 w5'],
    ['words before a chapter\'s first verse', '\\ip intro\n\\p w1\n\\c 1\n\\m w2\n\\v 1 w3\n\\c 2\n\\q1 w4\n\\s Head\n\\b\n\\v 1 w5'],
    ['markers glued to numbers and words', '\\c 1\n\\v 1 w1\\c2\n\\v1 w2\n\\v 2w3 w4\n\\v 3a w5\\v 4-5 w6'],
    ['titles, tables, lists and milestones', '\\c 3\n\\d \\v 1 w1 w2\n\\q1 w3\n\\v 2 \\tr \\tc1 w4\\tcr2-3 w5\n\\lh w6\n\\li1 w7\n' +
      '\\v 3 \\qt-s |who="x" w8\\qt-e\\* \\zaln-s |x-strong="H1"\\*\\w w9|x-occurrence="1"\\w*\\zaln-e\\*\\k-s | x-tw="rc://*/a"\n\\w w10\\w*'],
    ['what no reader is shown', '\\c 1\n\\v 1 w1 // w2\\\\q2 w3\u0000 w4\n\\rem note\n\\restore 2024\n\\v 2 w5\n\\periph Maps\n\\p A map.\n\\v 3 w6'],
  ];
  const words = (text) => (text.match(/\bw\d+\b/g) ?? []).sort();
  for (const [what, body] of sources) {
    const { chapters } = parseBook(`\\id GEN\n\\h Alpha\n${body}`);
    const kept = chapters.flatMap((chapter) => chapter ?? [])
      .flatMap((verse) => [verse.t, ...(verse.h ?? []).map((heading) => heading.d ?? heading)]).join(' ');
    assert.deepEqual(words(kept), words(body), what);
  }
});

test('a file without an id line is known by the code its name begins with; the files left out say why', () => {
  const body = '\\c 1\n\\v 1 a';
  const { books, leftOut } = readBooks([{ name: 'bible/43JHN.usfm', text: body }, { name: 'RUT.usfm', text: body },
    { name: '47-MRKaai.SFM', text: body }, { name: 'JUDGES.usfm', text: body }, { name: 'nahum.usfm', text: `\\id NAH\n${body}` },
    { name: '00-FRT.usfm', text: `\\id FRT\n${body}` }, { name: 'EXO.usfm', text: '\\id EXO\n\\h Exodus' }, body]);
  assert.deepEqual(books.map((b) => b.code), ['RUT', 'NAM', 'MRK', 'JHN']);
  assert.deepEqual(leftOut, [{ name: 'JUDGES.usfm', why: 'no book is named in it' },
    { name: '00-FRT.usfm', why: 'FRT is not one of the 66 books' }, { name: 'EXO.usfm', why: 'it has no chapters' },
    { name: '', why: 'no book is named in it' }]);
});

test('verse numbers, chapters and headings follow the markers', () => {
  // a verse marker without a number starts no verse: its words go on in the one before
  assert.deepEqual(verses('\\c 1\n\\v 3-4 a\n\\v 7a b\n\\v x kept\n\\v 8,9 c\n\\v 10–11b d').map((v) => [v.n, v.t]),
    [['3-4', 'a'], ['7a', 'b x kept'], ['8,9', 'c'], ['10–11b', 'd']]);
  assert.deepEqual(book('\\c 3\n\\v 1 x').chapters, [null, null, [{ n: '1', t: 'x', p: 'p' }]]);
  const early = book('\\s1 Before\n\\c 1\n\\v 1 a\n\\s1 After\n\\c 2\n\\s1 Kept\n\\v 1 b').chapters;
  assert.deepEqual(early.map((chapter) => chapter[0].h), [['Before'], ['After', 'Kept']]);
  // a chapter 0 (a prologue) opens chapter 1, before its own verses
  assert.deepEqual(book('\\c 0\n\\v 1 prologue\n\\c 1\n\\v 1 kept').chapters,
    [[{ n: '1', t: 'prologue', p: 'p' }, { n: '1', t: 'kept', p: 'p' }]]);
  // the words a chapter begins with end the verse before; its first verse still opens a paragraph
  assert.deepEqual(book('\\c 1\n\\v 1 a\n\\c 2\n\\p b\n\\q1\n\\v 1 c').chapters,
    [[{ n: '1', t: 'a\nb', p: 'p' }], [{ n: '1', t: 'c', p: 'q' }]]);
});

test('unusable chapter and verse numbers of real files', () => {
  // no book has 200 chapters: a larger number is a fault, not ten million empty slots, and its
  // verses go on in the chapter before, as do those of a chapter marker without a number
  assert.deepEqual(book('\\c 1\n\\v 1 a\n\\c 1000000\n\\v 2 b\n\\c 201\n\\v 1 c\n\\c\n\\v 3 d\n\\c 2\n\\v 1 e').chapters,
    [[{ n: '1', t: 'a', p: 'p' }, { n: '2', t: 'b' }, { n: '1', t: 'c' }, { n: '3', t: 'd' }], [{ n: '1', t: 'e', p: 'p' }]]);
  assert.equal(book('\\c 200\n\\v 1 last').chapters.length, 200);
  // right-to-left texts put direction marks inside verse ranges
  assert.deepEqual(verses('\\c 1\n\\v 2\u200F-3 a\n\\v 4\u200E–\u200E5 b\n\\v 6\u061C,7 c\n\\v 8 \u200Fd').map((v) => [v.n, v.t]),
    [['2-3', 'a'], ['4–5', 'b'], ['6,7', 'c'], ['8', '\u200Fd']]);
});

test('a paragraph inside a verse only breaks the line', () => {
  const [four, five, six] = verses('\\c 1\n\\v 4 first \\p second\n\\v 5 next\n\\p\n\\v 6 new block');
  assert.deepEqual(four, { n: '4', t: 'first\nsecond', p: 'p' });
  assert.deepEqual(five, { n: '5', t: 'next' });
  assert.deepEqual(six, { n: '6', t: 'new block', p: 'p' });
  assert.equal(verses('\\c 1\n\\v 1 \\add a\\add*\n\\q2 \\add b\\add*')[0].t, '*a b*');
});

test('descriptive titles and several headings stand before their verse', () => {
  const [first] = verses('\\c 1\n\\ms Book One\n\\mr (Psalms 1–41)\n\\d Of David.\n\\q1\n\\v 1 Blessed');
  assert.deepEqual(first, { n: '1', t: 'Blessed', h: ['Book One', '(Psalms 1–41)', { d: 'Of David.' }], p: 'q' });
});

test('buildBible sorts the books, keeps equal codes and drops books without chapters', () => {
  const bible = buildBible(['\\id EXO\n\\c 1\n\\v 1 b', '\\id GEN\n\\c 1', '\\id TOB\n\\c 1\n\\v 1 x',
    '\\id EXO\n\\c 1\n\\v 1 c', '\\id LEV\n\\h Only a name'], { id: 'x', name: 'X' });
  assert.deepEqual(Object.keys(bible), ['format', 'id', 'name', 'books']);
  assert.deepEqual(bible.books.map((b) => b.code), ['GEN', 'EXO', 'EXO']);
  assert.deepEqual(bible.books[0].chapters, [[]]);
  assert.equal(countVerses(bible), 2);
  assert.equal(checkBible(bible), bible);
  assert.throws(() => checkBible(buildBible(['\\id GEN\n\\c 1\n\\c 2'], {})), { message: 'No Bible books were found in that file.' });
});

test('checkBible accepts only usable packages', () => {
  const verse = { n: '1', t: 'a' };
  const good = (books) => ({ format: 1, books });
  const cases = [
    ['usable', good([{ code: 'GEN', name: 'G', chapters: [null, [verse]] }]), true],
    ['extra keys are ignored', { ...good([{ code: 'GEN', name: 'G', chapters: [[verse]], x: 1 }]), y: 2 }, true],
    ['format 2', { format: 2, books: [{ code: 'GEN', name: 'G', chapters: [[verse]] }] }, false],
    ['format as text', { format: '1', books: [{ code: 'GEN', name: 'G', chapters: [[verse]] }] }, false],
    ['no books', good([]), false],
    ['a null book', good([null]), false],
    ['a null verse', good([{ code: 'GEN', name: 'G', chapters: [[verse, null]] }]), false],
    ['only empty chapters', good([{ code: 'GEN', name: 'G', chapters: [null, []] }]), false],
    ['a book outside the list', good([{ code: 'TOB', name: 'T', chapters: [[verse]] }]), false],
    ['a verse without n', good([{ code: 'GEN', name: 'G', chapters: [[{ t: 'a' }]] }]), false],
    ['a verse text that is a number', good([{ code: 'GEN', name: 'G', chapters: [[{ n: '1', t: 1 }]] }]), false],
    ['a name that is missing', good([{ code: 'GEN', chapters: [[verse]] }]), false],
    ['not an object', [1], false],
  ];
  for (const [what, bible, usable] of cases) {
    if (usable) assert.equal(checkBible(bible), bible, what);
    else assert.throws(() => checkBible(bible), { message: 'No Bible books were found in that file.' }, what);
  }
});

test('checkBible checks the form of notes and Strong\'s numbers where a verse has them', () => {
  const bible = (extras) => ({ format: 1, books: [{ code: 'GEN', name: 'Genesis', chapters: [[{ n: '1', t: 'In the beginning', ...extras }]] }] });
  const note = 'The Bible file is damaged: a note of Genesis 1:1 is not of the right form.';
  const numbers = 'The Bible file is damaged: the Strong\'s numbers of Genesis 1:1 are not of the right form.';
  const cases = [
    ['notes and numbers of their form', { f: [{ k: 'x', at: 16, r: '1.1', t: ['a', { q: 'b' }, { qa: 'c' }],
      x: [{ book: 'JHN', chapter: 3, from: '16', to: '16' }, { book: 'GEN', chapter: 2 }] }], s: [[7, 16, 'H7225 H853']] }, null],
    ['a note past the text', { f: [{ k: 'f', at: 17 }] }, note],
    ['a note of another kind', { f: [{ k: 'n', at: 0 }] }, note],
    ['a run of another style', { f: [{ k: 'f', at: 0, t: [{ b: 'x' }] }] }, note],
    ['a place in no book', { f: [{ k: 'x', at: 0, x: [{ book: 'XYZ', chapter: 1 }] }] }, note],
    ['numbers as a list', { s: [[0, 2, ['H1']]] }, numbers],
    ['a number with zeros', { s: [[0, 2, 'H01']] }, numbers],
    ['an empty span', { s: [[3, 3, 'H1']] }, numbers],
  ];
  for (const [what, extras, message] of cases) {
    if (message) assert.throws(() => checkBible(bible(extras)), { message }, what);
    else assert.ok(checkBible(bible(extras)), what);
  }
});
