// A verse as the chapter draws it: its span with the reader's marks and the callers of its
// notes, what a screen reader says after its words, and finding it on the page again.
import { $, el, icon, takeAttributes } from './dom.js';
import { library } from './library.js';
import { settings } from './store.js';
import { isColor, nameOf, paintOf } from './colors.js';
import { bookName, comparing, covers } from './places.js';

const page = $('page');

export function verseNode(n, bible) {
  const wanted = `.v[data-verse="${CSS.escape(n)}"]${bible ? `[data-bible="${CSS.escape(bible)}"]` : ''}`;
  return page.querySelector(wanted);
}

// Puts the focus on a drawn verse, as where a screen reader reads it.
export function focusVerse(span) {
  span.focus();
}

// What a screen reader says after the verse's own words: its place, its Bible side by side,
// and what the reader marked on it.
const aboutVerses = new WeakMap();

function verseAbout(verse, bible, { colored, flagged, noted }) {
  return [
    `${bookName(settings.at.book, bible)} ${settings.at.chapter}:${verse.n}`,
    comparing() && library.get(bible).short,
    colored && `highlighted ${nameOf(colored.color).toLowerCase()}`,
    flagged && 'bookmarked',
    noted && 'has a note',
  ].filter(Boolean).join(', ');
}

export function markOpen(verse, isOpen) {
  verse.classList.toggle('is-open', isOpen);
  const about = aboutVerses.get(verse);
  if (about) verse.setAttribute('aria-description', isOpen ? `${about}, verse tools open` : about);
}

// The verse's words as drawn: added words (between `*`) in italics, its lines of poetry, and
// each caller at the offset in `t` where its note stood, kept on one line with the word before.
function words(t, callers) {
  const pieces = (text) => text.split('*').map((piece, i) => (i % 2 ? piece && el('i', null, piece) : piece));
  if (!callers.length) return t.split('\n').map(pieces);
  const lines = [[]];
  let italic = false;
  let run = '';
  let next = 0;
  const styled = (text) => (italic ? el('i', null, text) : text);
  const flush = () => {
    if (run) lines.at(-1).push(styled(run));
    run = '';
  };
  for (let i = 0; i <= t.length; i += 1) {
    for (; next < callers.length && callers[next].at <= i; next += 1) {
      const word = /\S*$/.exec(run)[0];
      run = run.slice(0, run.length - word.length);
      flush();
      lines.at(-1).push(el('span', { class: 'called' }, word && styled(word), callers[next].button));
    }
    if (t[i] === '*') {
      flush();
      italic = !italic;
    } else if (t[i] === '\n') {
      flush();
      lines.push([]);
    } else if (i < t.length) {
      run += t[i];
    }
  }
  flush();
  return lines;
}

const isFootnote = (note) => note.k !== 'x';

// Counts the verse's footnotes as drawing them would, for a verse not drawn yet.
export function countFootnotes(notes, count) {
  count.footnotes += (notes ?? []).filter(isFootnote).length;
}

// Callers of the verse's notes: footnotes numbered through the chapter (`count`, one for each
// Bible drawn), cross references marked alike. Named in English, as the page's other controls.
function noteCallers(notes, count) {
  return (notes ?? []).map((note, i) => {
    const footnote = isFootnote(note);
    if (footnote) count.footnotes += 1;
    return {
      at: note.at,
      button: el('button', {
        class: 'note-call', type: 'button', 'data-note': i, lang: 'en',
        'aria-label': footnote ? `Note ${count.footnotes}` : 'Cross reference', 'aria-expanded': 'false',
      }, footnote ? String(count.footnotes) : '†'),
    };
  });
}

// `notes`: the verse's footnotes and cross references to show, if any; `count` numbers them.
export function verseSpan(verse, bible, noted, notes, count = { footnotes: 0 }) {
  const whole = noted.filter((note) => !note.words && covers(note, verse.n));
  const colored = whole.filter((note) => isColor(note.color)).reduce((last, note) => (!last || note.updated > last.updated ? note : last), null);
  const flagged = whole.some((note) => note.saved && note.from === verse.n);
  const written = noted.some((note) => note.text && covers(note, verse.n) && (!note.words || note.words.bible === bible));
  // The space after the number is text, so that a screen reader hears it, and takes no room.
  const lead = [flagged && icon('bookmark', 'flag'), el('span', { class: 'num' }, verse.n, el('span', { class: 'gap' }, '\u00a0'))];
  const lines = words(verse.t, noteCallers(notes, count));
  const content = lines.length > 1 ? lines.map((line, i) => el('span', { class: 'line' }, i === 0 && lead, line)) : [lead, lines[0]];
  // One Tab stop that a screen reader reads as the text it is, number and words; the note
  // callers inside it are buttons of their own. An article, since Orca reads a focused
  // paragraph or section of WebKitGTK's as nothing at all.
  const about = verseAbout(verse, bible, { colored, flagged, noted: written });
  const span = el('span', {
    class: 'v', 'data-verse': verse.n, 'data-bible': bible,
    'data-color': colored?.color, style: colored && `--mark: ${paintOf(colored.color)}`,
    tabindex: '0', 'aria-description': about, role: 'article', 'aria-roledescription': 'verse',
  }, content);
  aboutVerses.set(span, about);
  return span;
}

// A verse whose words stay takes its new marks in place: its presses are the page's own, so
// nothing of it goes stale, and a new highlight repaints it without laying out the chapter.
export function takeMarks(kept, fresh) {
  if (!kept.classList?.contains('v') || !takeAttributes(kept, fresh)) return false;
  aboutVerses.set(kept, aboutVerses.get(fresh));
  return true;
}
