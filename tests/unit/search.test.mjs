// The matcher: the search plan made from a request, and the hits with their marked parts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import * as matcher from '../../src/js/search.js';
import { buildBible } from '../../src/js/usfm.js';
import { requests, sameness } from '../support/search-sameness.mjs';
import { fixtureSets } from '../support/fixtures.mjs';

const { search, verses, readable, SearchProblem } = matcher;

const items = [
  { id: 'both', book: '1CO', text: 'And now abideth faith, hope, charity' },
  { id: 'reversed', book: 'HEB', text: 'Hope we have as an anchor; and *faith* is the substance' },
  { id: 'faithful', book: 'DEU', text: 'He is the faithful God' },
  { id: 'unbelief', book: 'MRK', text: 'Help thou mine unbelief' },
  { id: 'belief', book: '2TH', text: 'and belief of the truth' },
  { id: 'chikhulupiriro', book: 'ROM', text: 'Chikhulupiriro chimadza ndi kumva' },
  { id: 'mwachikhulupiriro', book: 'GAL', text: 'adzakhala ndi moyo mwachikhulupiriro' },
  { id: 'son of man', book: 'MAT', text: 'The Son of man is come' },
  { id: 'man and son', book: 'GEN', text: 'a man of the house\nand his son' },
  { id: 'sabbath', book: 'EXO', text: 'Remember the sabbath' },
  { id: 'sabbath day', book: 'EXO', text: 'the sabbath day' },
  { id: 'sabbath today', book: 'LUK', text: 'this is the sabbath today' },
  { id: 'goodness', book: 'PSA', text: 'Surely goodness and mercy' },
  { id: 'witnesses', book: 'HEB', text: 'so great a cloud of witnesses' },
  { id: 'Beth-el', book: 'GEN', text: 'he called the place Beth-el' },
  { id: 'Bethlehem', book: 'RUT', text: 'they came to Bethlehem' },
  { id: 'm’busa', book: 'PSA', text: 'Yehova ndiye m’busa wanga' },
  { id: 'God', book: 'GEN', text: 'In the beginning God created' },
  { id: 'god', book: 'JDG', text: 'Baal-berith their god' },
  { id: 'sanctificación', text: 'la sanctificación del Espíritu' },
  { id: 'sanctified', text: 'and sancti\u0301fied it' },
  { id: 'désanctifié', text: 'désanctifié' },
  { id: 'святой', text: 'Дух святой' },
];

// Each hit's marked pieces by its id; every hit's parts must give back its readable text.
function marked(request) {
  const result = search(items, request);
  const shown = {};
  for (const hit of result.hits) {
    assert.equal(hit.parts.map(([piece]) => piece).join(''), readable(items.find((item) => item.id === hit.id).text));
    shown[hit.id] = hit.parts.filter(([, on]) => on).map(([piece]) => piece);
  }
  assert.equal(result.total, result.hits.length);
  return shown;
}

function problem(request) {
  try {
    search(items, request);
  } catch (error) {
    assert.ok(error instanceof SearchProblem, error.message);
    return error.message;
  }
  return assert.fail(`${request.text} was searched`);
}

const twoLetters = 'Type at least two letters.';
const onlyLeftOut = 'Add a word to look for, as well as the words to leave out.';

test('words, phrases and any word', () => {
  const cases = [
    [{ text: 'faith hope' }, { both: ['faith', 'hope'], reversed: ['Hope', 'faith'] }],
    [{ text: 'faith' }, { both: ['faith'], reversed: ['faith'], faithful: ['faith'] }],
    [{ text: 'faith', whole: true }, { both: ['faith'], reversed: ['faith'] }],
    [{ text: 'chikhulup*' }, { chikhulupiriro: ['Chikhulupiriro'] }],
    [{ text: '*ness' }, { goodness: ['goodness'] }],
    [{ text: '"son of man"' }, { 'son of man': ['Son of man'] }],
    [{ text: 'son of man' }, { 'son of man': ['Son', 'of', 'man'], 'man and son': ['man', 'of', 'son'] }],
    [{ text: '“son of man”', match: 'phrase' }, { 'son of man': ['Son of man'] }],
    [{ text: 'sabbath -day' }, { sabbath: ['sabbath'] }],
    [{ text: 'sabbath -day', whole: true }, { sabbath: ['sabbath'], 'sabbath today': ['sabbath'] }],
    [{ text: 'faith|belief' }, { both: ['faith'], reversed: ['faith'], faithful: ['faith'], unbelief: ['belief'], belief: ['belief'] }],
    [{ text: 'faith chikhulup*', match: 'any' }, { both: ['faith'], reversed: ['faith'], chikhulupiriro: ['Chikhulupiriro'] }],
    [{ text: 'faith chikhulupiriro', match: 'any' },
      { both: ['faith'], reversed: ['faith'], faithful: ['faith'], chikhulupiriro: ['Chikhulupiriro'], mwachikhulupiriro: ['chikhulupiriro'] }],
    [{ text: 'Beth-el' }, { 'Beth-el': ['Beth-el'] }],
    [{ text: 'mbusa' }, { 'm’busa': ['m’busa'] }],
    [{ text: 'God', capitals: true }, { faithful: ['God'], God: ['God'] }],
    [{ text: 'х' }, { святой: ['х'] }],
  ];
  for (const [request, expected] of cases) assert.deepEqual(marked(request), expected, request.text);
});

test('the fold leaves out the marks readers do not type, and keeps the Indic vowel signs that tell words apart', () => {
  const cases = [
    ['Latin accents', 'la sanctificación del Espíritu', 'la sanctificacion del espiritu'],
    ['Hebrew points, dagesh, shin dot and cantillation', 'בְּרֵאשִׁ֖ית בָּרָ֣א', 'בראשית ברא'],
    ['Hebrew meteg; maqaf and sof pasuq stay', 'עַל־פְּנֵ֥י הַמָּֽיִם׃', 'על־פני המים׃'],
    ['Arabic harakat, shadda and sukun', 'فِي الْبَدْءِ خَلَقَ اللهُ', 'في البدء خلق الله'],
    ['Arabic hamza and madda on alef, dagger alef, tatweel', 'أَنَا آدَمُ الرَّحْمٰنِ اللـه', 'انا ادم الرحمن الله'],
    ['Quranic annotation marks; the end-of-ayah sign stays', 'رَيْبَ ۛ فِيهِ ۛ هُدًى\u06DD', 'ريب  فيه  هدى\u06DD'],
    ['Syriac points', 'ܒܪܺܫܺܝܬ ܐܺܝܬܰܘܗ݀ܝ', 'ܒܪܫܝܬ ܐܝܬܘܗܝ'],
    ['Devanagari vowel signs and anusvara', 'हिंदी', 'हिंदी'],
    ['Devanagari virama', 'क्षमा', 'क्षमा'],
    ['Bengali vowel signs and anusvara', 'বাংলা', 'বাংলা'],
    ['Tamil vowel signs and virama', 'தமிழ்', 'தமிழ்'],
  ];
  for (const [name, text, folded] of cases) assert.equal(matcher.fold(text, false), folded, name);
  assert.notEqual(matcher.fold('हिंदी', false), matcher.fold('हद', false));
});

test('Hebrew and Arabic typed without points find pointed verses, and pointed words find plain ones', () => {
  const pointed = [
    { id: 'hebrew', text: 'בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים' },
    { id: 'hebrew end', text: 'לֵךְ־לְךָ֛' },
    { id: 'arabic', text: 'فِي الْبَدْءِ خَلَقَ اللهُ' },
    { id: 'plain', text: 'בראשית ברא אלהים' },
    { id: 'hindi', text: 'हिंदी में' },
  ];
  const shown = (request) => Object.fromEntries(search(pointed, request).hits.map((hit) =>
    [hit.id, hit.parts.filter(([, on]) => on).map(([piece]) => piece)]));
  const cases = [
    [{ text: 'בראשית' }, { hebrew: ['בְּרֵאשִׁ֖ית'], plain: ['בראשית'] }],
    [{ text: 'בְּרֵאשִׁית', whole: true }, { hebrew: ['בְּרֵאשִׁ֖ית'], plain: ['בראשית'] }],
    [{ text: 'לך' }, { 'hebrew end': ['לֵךְ', 'לְךָ֛'] }],
    [{ text: '"خلق الله"' }, { arabic: ['خَلَقَ اللهُ'] }],
    [{ text: 'हद' }, {}],
  ];
  for (const [request, expected] of cases) assert.deepEqual(shown(request), expected, request.text);
});

test('requests that cannot be searched', () => {
  const cases = [
    [{ text: ' a ' }, twoLetters],
    [{ text: '-a' }, twoLetters],
    [{ text: 'a*|', match: 'any' }, twoLetters],
    [{ text: '-day -night' }, onlyLeftOut],
    [{ text: '(', match: 'pattern' }, 'A “(” is missing its “)”.'],
    [{ text: 'a)', match: 'pattern' }, 'A “)” is missing its “(”.'],
    [{ text: '[', match: 'pattern' }, 'A “[” or “{” is not closed.'],
    [{ text: 'a{2', match: 'pattern' }, 'A “[” or “{” is not closed.'],
    [{ text: '[z-a]', match: 'pattern' }, 'A range such as “a-z” is the wrong way round.'],
    [{ text: '*a', match: 'pattern' }, '“*”, “+” and “?” need a letter or word before them.'],
    [{ text: '(?<unterminated', match: 'pattern' }, 'That pattern has a mistake in it. Try one of the examples below.'],
    [{ text: 'a*', match: 'pattern' }, 'That pattern would match everything. Add a letter or word to it.'],
    [{ text: '  ', match: 'pattern' }, 'That pattern would match everything. Add a letter or word to it.'],
  ];
  for (const [request, message] of cases) assert.equal(problem(request), message, request.text);
});

test('patterns', () => {
  const cases = [
    [{ text: 'z-a' }, {}],
    [{ text: '\\bsanct\\w*' }, { sanctificación: ['sanctificación'], sanctified: ['sancti\u0301fied'] }],
    [{ text: '\\bсвят[\\w]*' }, { святой: ['святой'] }],
    [{ text: 'god\\b' }, { faithful: ['God'], God: ['God'], god: ['god'] }],
    [{ text: 'god\\b', capitals: true }, { god: ['god'] }],
    [{ text: "m'busa" }, { 'm’busa': ['m’busa'] }],
    [{ text: '^the \\w+' }, { 'son of man': ['The Son'], 'sabbath day': ['the sabbath'] }],
  ];
  for (const [request, expected] of cases) assert.deepEqual(marked({ ...request, match: 'pattern' }), expected, request.text);
});

test('a page of hits, while the total counts every match', () => {
  const many = Array.from({ length: 250 }, (_, n) => ({ n, text: n % 2 ? 'alpha beta' : 'alpha' }));
  const result = search([{ n: -1, text: 'gamma' }, ...many], { text: 'alpha' }, { from: 100 });
  assert.equal(result.total, 250);
  assert.equal(result.books, 0);
  assert.deepEqual(result.hits.map((hit) => hit.n), many.slice(100, 200).map((item) => item.n));
  assert.equal(search(many, { text: 'beta' }).hits.length, 100);
});

test('verses of two Bibles: areas, and one book counted once', () => {
  const isNew = (code) => code === 'JHN';
  const bible = (id, name, text) => ({ id, books: [
    { code: 'GEN', name: 'Genesis', chapters: [[{ n: '1', t: 'In the beginning' }], null, [{ n: '2', t: 'Light' }]] },
    { code: 'JHN', name, chapters: [[{ n: '1', t: text }]] },
  ] });
  const bibles = [bible('kjv', 'John', 'In the *beginning* was'), bible('nya', 'Yohane', 'Pachiyambi panali Mawu, in the beginning')];
  const places = (area) => [...verses(bibles, area, isNew)].map((item) => `${item.bible} ${item.book} ${item.chapter}:${item.from}`);
  assert.deepEqual(places('old'), ['kjv GEN 1:1', 'kjv GEN 3:2', 'nya GEN 1:1', 'nya GEN 3:2']);
  assert.deepEqual(places('new'), ['kjv JHN 1:1', 'nya JHN 1:1']);
  assert.deepEqual(places('JHN'), places('new'));
  assert.equal(places('all').length, 6);

  const result = search([...verses(bibles, 'new', isNew)], { text: 'beginning', whole: true });
  assert.equal(result.total, 2);
  assert.equal(result.books, 1);
  assert.deepEqual(result.hits[0], { bible: 'kjv', book: 'JHN', name: 'John', chapter: 1, from: '1',
    parts: [['In the ', false], ['beginning', true], [' was', false]] });
});

test('ASCII verses searched the fast way give the same totals, hits and marked parts as the every-alphabet way', async () => {
  const bibles = await Promise.all(['nya', 'kjv'].map(async (id) => JSON.parse(await readFile(`src/bibles/${id}.json`, 'utf8'))));
  for (const { name, texts } of await fixtureSets()) bibles.push({ id: name, ...buildBible(texts, {}) });
  const difference = sameness(matcher, [...verses(bibles, 'all', () => false)]);
  for (const request of requests) assert.equal(difference(request), null, JSON.stringify(request));
});
