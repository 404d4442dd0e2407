// The search panel: the choices, the search of the box's text, and its results a page at a time.
import { $, el, button, announce } from './dom.js';
import { ui } from './ui.js';
import { notes } from './store.js';
import { find } from './find.js';

const PAGE = 100;

// Kept for the life of the page, so closing and reopening the panel keeps the choices.
const state = { match: 'words', whole: false, capitals: false, area: 'all', tips: false };

const MATCHES = [['words', 'All words'], ['phrase', 'Exact phrase'], ['any', 'Any word'], ['pattern', 'Pattern']];

const WORD_EXAMPLES = [
  ['faith hope', 'Verses with both words'],
  ['"son of man"', 'These words, in this order'],
  ['chikhulup*', 'Any ending: chikhulupiriro, chikhulupirira…'],
  ['faith|belief', 'Either word'],
  ['sabbath -day', 'The first word, without the second'],
];
const EXAMPLES = {
  words: WORD_EXAMPLES,
  phrase: [],
  any: WORD_EXAMPLES,
  pattern: [
    ['faith.*works', 'One word, then another later in the verse'],
    ['\\bsanct\\w*', 'Words that begin with “sanct”'],
    ['\\w*ness\\b', 'Words that end with “ness”'],
    ['\\b(seven|seventy) \\w+', '“Seven” or “seventy”, and the next word'],
    ['^And God said', 'Only at the start of a verse'],
    ['\\d+', 'Any number written in figures'],
  ],
};
const SYMBOLS = [
  ['.', 'any one letter'],
  ['.*', 'anything, any length'],
  ['\\w*', 'the rest of a word'],
  ['\\b', 'the edge of a word'],
  ['(a|b)', 'a or b'],
  ['colou?r', 'the “u” may be missing'],
  ['^  $', 'start and end of the verse'],
  ['{2,5}', 'between 2 and 5 times'],
];

const grouped = new Intl.NumberFormat('en');
const count = (n, word) => `${grouped.format(n)} ${word}${n === 1 ? '' : 's'}`;
const marked = (parts) => parts.map(([piece, isMatch]) => (isMatch ? el('mark', null, piece) : piece));

function summary({ total, books }, inNotes) {
  if (!total) return 'Nothing found. Check the spelling, try a shorter word, or choose “Any word”.';
  return inNotes ? count(total, 'place') : `${count(total, 'verse')} in ${count(books, 'book')}`;
}

// The reader's notes, then the studies' texts, as the items of the "notes" area.
function noteItems() {
  const own = notes.list.map((note) => ({ id: note.id, text: [note.title, note.text, note.words?.quote].filter(Boolean).join(' · ') }));
  return [...own, ...ui.studyTexts()];
}

function row(hit, number, several) {
  const entry = (onclick, title, ...content) =>
    el('li', null, el('button', { class: 'hit', type: 'button', id: `cta-search-hit-${number}`, onclick }, el('b', null, title), content));
  if (hit.bible) {
    const place = { book: hit.book, chapter: hit.chapter, from: hit.from, to: hit.from };
    const open = () => {
      ui.go(place, { keepPanel: true });
      ui.focusOpenVerse(); // the verse, with its tools the next Tab stop
    };
    return entry(open, ui.ownWords(`${hit.name} ${hit.chapter}:${hit.from}`, hit.bible),
      el('span', ui.look(hit.bible), marked(hit.parts)),
      several && el('span', { class: 'quiet' }, ui.bible(hit.bible).short));
  }
  if (hit.study) return entry(() => ui.openStudies({ study: hit.study }), hit.title, el('span', null, marked(hit.parts)));
  const note = notes.get(hit.id);
  const { book, chapter, from, to, words } = note;
  const press = book ? () => ui.go({ book, chapter, from, to, words }, { keepPanel: true }) : () => ui.openNotes({ edit: note.id });
  return entry(press, book ? ui.placeLabel(note) : 'Note', el('span', { class: 'my-note' }, marked(hit.parts)));
}

// Every change of a choice builds the panel again, which runs the search again; the focus
// goes back to the control that was used.
function choose(change, focus) {
  Object.assign(state, change);
  openSearch();
  $(focus)?.focus();
}

function tipsSection() {
  const pattern = state.match === 'pattern';
  state.tips ||= pattern && !$('query').value.trim();
  const toggle = (key, text) => el('label', { class: 'switch' }, el('span', null, text),
    el('input', {
      type: 'checkbox', role: 'switch', id: `cta-search-${key}`, checked: state[key],
      onchange: (event) => choose({ [key]: event.target.checked }, `cta-search-${key}`),
    }));
  const examples = EXAMPLES[state.match];
  const tryIt = (text) => () => {
    $('query').value = text;
    choose({ tips: false }, 'cta-search-tips');
  };
  return el('details', { class: 'tips', open: state.tips, ontoggle: (event) => { state.tips = event.currentTarget.open; } },
    el('summary', { id: 'cta-search-tips' }, pattern ? 'Pattern examples and choices' : 'Search tips and choices'),
    el('div', { class: 'tips-body' },
      !pattern && toggle('whole', 'Whole words only'),
      toggle('capitals', 'Match capital letters'),
      examples.length > 0 && el('p', null, 'Choose an example to try it.'),
      examples.map(([text, help], i) => el('button', { class: 'example', type: 'button', id: `cta-search-example-${i + 1}`, onclick: tryIt(text) },
        el('code', null, text), el('span', null, help))),
      pattern && el('dl', { class: 'symbols' }, SYMBOLS.map(([sign, meaning]) => [el('dt', null, el('code', null, sign)), el('dd', null, meaning)]))));
}

function choices() {
  const { book } = ui.at();
  const areas = [['all', 'Whole Bible'], ['old', 'Old Testament'], ['new', 'New Testament'],
    [book, `Only ${ui.bookName(book)}`], ['notes', 'My notes and studies']];
  // An area of a book the reader has since left follows them to the current book.
  if (!areas.some(([value]) => value === state.area)) state.area = book;
  return el('div', { class: 'group' },
    el('div', { class: 'field' }, el('span', { class: 'label', id: 'search-find' }, 'Find'),
      el('div', { class: 'choices two-by-two', role: 'group', 'aria-labelledby': 'search-find' }, MATCHES.map(([value, text]) =>
        button(`cta-search-${value}`, text, () => choose({ match: value }, `cta-search-${value}`),
          { class: 'btn', 'aria-pressed': String(state.match === value) })))),
    el('div', { class: 'field' }, el('label', { for: 'search-area' }, 'Look in'),
      el('select', { id: 'search-area', onchange: (event) => choose({ area: event.target.value }, 'search-area') },
        areas.map(([value, text]) => el('option', { value, selected: value === state.area }, text)))),
    tipsSection());
}

// Shows the panel and, unless `start` is false, searches for the text of the search box;
// `focusHit` moves the focus to the first hit when there is one.
export function openSearch({ start = true, focusHit = false } = {}) {
  // Seen here; heard once, when the first page of hits has come (see `announce`).
  const status = el('p', { class: 'status', id: 'search-status' });
  const list = el('ul', { class: 'hits' });
  const more = button('cta-search-more', '', () => run(), { class: 'btn outlined wide', hidden: true });
  ui.showPanel('search', 'Search', choices(), status, list, more);

  const text = $('query').value;
  if (!start || !text.trim()) {
    status.textContent = 'Type words in the search box and press Enter.';
    return;
  }
  const { match, whole, capitals, area } = state;
  const request = { text, match, whole, capitals, area };
  const inNotes = area === 'notes';
  const source = inNotes ? { items: noteItems() } : { ids: ui.shownBibles() };
  const several = !inNotes && source.ids.length > 1;
  let listed = 0;

  async function run() {
    status.textContent = 'Searching…';
    let result;
    try {
      result = await find(request, { ...source, page: { from: listed, size: PAGE } });
    } catch (error) {
      status.textContent = error.message;
      announce(error.message, true);
      return;
    }
    if (!result) return; // a newer search took its place
    status.textContent = summary(result, inNotes);
    const first = listed === 0;
    const rows = result.hits.map((hit, i) => row(hit, listed + i + 1, several));
    const wasOnMore = document.activeElement === more;
    list.append(...rows);
    listed += rows.length;
    more.textContent = `Show more (${grouped.format(result.total - listed)} left)`;
    more.hidden = listed >= result.total;
    const hit = rows[0]?.querySelector('button');
    if (hit && focusHit && first) {
      // The count is heard with the hit the focus goes to: a screen reader that reads no live
      // region (Orca with WebKitGTK) still hears it, and it is heard once.
      hit.setAttribute('aria-describedby', status.id);
      hit.focus();
    } else {
      if (wasOnMore && more.hidden) hit?.focus();
      if (first) announce(status.textContent);
    }
  }
  run();
}
