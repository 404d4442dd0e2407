import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kjvSources, readKjvSources } from '../../tools/bibles/kjv-source.mjs';
import { buildBible, parseBook } from '../../src/js/usfm.js';

// Entries as the module export writes them (Strong's numbers shortened). Romans has no toc2
// milestone, so its name must come from the running header.
const imp = `$$$[ Module Heading ]

$$$[ Testament 1 Heading ]
<milestone type="x-importer" subType="x-osis2mod" n="$Rev: 3769 $ (SWORD: 1.9.0)"/>
$$$Psalms 0:0
<div canonical="true" osisID="Ps" sID="gen2580" type="book"/> <milestone n="Psalms" type="x-usfm-h"/> <milestone n="The Book of Psalms" type="x-usfm-toc1"/> <milestone n="Psalms" type="x-usfm-toc2"/> <title level="1" type="main">The Book of Psalms</title>
$$$Psalms 3:0
<chapter n="3" osisID="Ps.3" sID="Ps.3"/>
$$$Psalms 3:1
<div type="x-milestone" subType="x-preverse" sID="pv2099"/><title canonical="true" type="psalm">A Psalm of <w lemma="strong:H1732">David</w>.</title> <lg sID="gen2600"/> <l level="1" sID="gen2601"/> <div type="x-milestone" subType="x-preverse" eID="pv2099"/><divineName><w lemma="strong:H3068">LORD</w></divineName>, many <transChange type="added">are</transChange> they.<note placement="foot"><reference type="annotateRef">3.1 </reference>LORD: Heb. <seg type="x-nested"><divineName>JEHOVAH</divineName></seg></note> <l eID="gen2601" level="1"/>
$$$Psalms 3:2
<div type="x-milestone" subType="x-preverse" sID="pv2100"/><lb type="x-p"/> <l level="1" sID="gen2602"/> <div type="x-milestone" subType="x-preverse" eID="pv2100"/>Salvation <transChange type="added">belongeth</transChange> unto the \\nd <w lemma="strong:H3068">LORD</w></divineName>. <l eID="gen2602" level="1"/><lg eID="gen2600"/> <chapter eID="Ps.3"/>
$$$Psalms 119:0
<chapter n="119" osisID="Ps.119" sID="Ps.119"/> <title><foreign>א ALEPH.</foreign></title> <lg sID="gen4634"/> <l level="1" sID="gen4635"/>
$$$Psalms 119:1
Blessed <transChange type="added">are</transChange> the undefiled. <l eID="gen4635" level="1"/>
$$$Romans 0:0
<div canonical="true" osisID="Rom" sID="gen8965" type="book"/> <milestone n="Romans" type="x-usfm-h"/> <milestone n="THE EPISTLE OF PAUL THE APOSTLE TO THE ROMANS" type="x-usfm-toc1"/> <title level="1" type="main">THE EPISTLE OF PAUL THE APOSTLE TO THE ROMANS</title> <div sID="gen8966" type="x-p"/>
$$$Romans 16:0
<div sID="gen9002" type="x-p"/> <chapter n="16" osisID="Rom.16" sID="Rom.16"/>
$$$Romans 16:1
I commend unto you <w lemma="strong:G5402">Phebe</w> our sister,  <div eID="gen9002" type="x-p"/>
$$$Romans 16:2
<div type="x-milestone" subType="x-preverse" sID="pv5902"/><div sID="gen9005" type="x-p"/> <div type="x-milestone" subType="x-preverse" eID="pv5902"/>¶ To God only wise, <transChange type="added">be</transChange> glory. Amen.  <div eID="gen9005" type="x-p"/> <chapter eID="Rom.16"/> <title>Written to the Romans from Corinthus, <transChange type="added">and sent</transChange> by Phebe.</title> <div canonical="true" eID="gen8965" osisID="Rom" type="book"/>
`;

test('kjvSources gives one USFM book per module book, keeping only what the reader shows', () => {
  const books = kjvSources(imp).map(parseBook);
  assert.deepEqual(books.map(({ code, name }) => [code, name]), [['PSA', 'Psalms'], ['ROM', 'Romans']]);
  const [psalms, romans] = books;
  assert.equal(psalms.chapters.length, 119);
  assert.deepEqual(psalms.chapters[2], [
    { n: '1', t: 'LORD, many *are* they.', h: [{ d: 'A Psalm of David.' }], p: 'q',
      f: [{ k: 'f', at: 22, r: '3.1', t: ['LORD: Heb. JEHOVAH'] }], s: [[0, 4, 'H3068']] },
    { n: '2', t: 'Salvation *belongeth* unto the LORD.', p: 'q', s: [[31, 35, 'H3068']] },
  ]);
  assert.deepEqual(psalms.chapters[118], [{ n: '1', t: 'Blessed *are* the undefiled.', h: ['א ALEPH.'], p: 'q' }]);
  assert.deepEqual(romans.chapters[15], [
    { n: '1', t: 'I commend unto you Phebe our sister,', p: 'p', s: [[19, 24, 'G5402']] },
    { n: '2', t: 'To God only wise, *be* glory. Amen.', p: 'p' },
  ]);
});

test('the whole KJV keeps its 6,959 margin notes and the Strong\'s numbers of 348,884 words', async () => {
  const verses = buildBible(await readKjvSources(), {}).books.flatMap((book) => book.chapters.flat());
  const notes = verses.flatMap((verse) => verse.f ?? []);
  const words = verses.flatMap((verse) => verse.s ?? []);
  assert.deepEqual([notes.length, words.length], [6959, 348884]);
  assert.ok(notes.every((note) => note.k === 'f' && note.r && note.t.length === 1));
  const [genesis] = verses;
  assert.deepEqual(genesis.s[0], [7, 16, 'H7225']);
  assert.equal(genesis.t.slice(7, 16), 'beginning');
});
