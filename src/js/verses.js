// A verse as the chapter draws it: its span with the reader's marks, what a screen reader says
// after its words, and finding it on the page again.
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

export function verseSpan(verse, bible, noted) {
  const whole = noted.filter((note) => !note.words && covers(note, verse.n));
  const colored = whole.filter((note) => isColor(note.color)).reduce((last, note) => (!last || note.updated > last.updated ? note : last), null);
  const flagged = whole.some((note) => note.saved && note.from === verse.n);
  const written = noted.some((note) => note.text && covers(note, verse.n) && (!note.words || note.words.bible === bible));
  const lead = [flagged && icon('bookmark', 'flag'), el('span', { class: 'num' }, verse.n)];
  const pieces = (text) => text.split('*').map((piece, i) => (i % 2 ? piece && el('i', null, piece) : piece));
  const lines = verse.t.split('\n');
  const content = lines.length > 1 ? lines.map((line, i) => el('span', { class: 'line' }, i === 0 && lead, pieces(line))) : [lead, pieces(verse.t)];
  // Named by what it shows, number and words, as a single Tab stop.
  const about = verseAbout(verse, bible, { colored, flagged, noted: written });
  const span = el('span', {
    class: 'v', 'data-verse': verse.n, 'data-bible': bible,
    'data-color': colored?.color, style: colored && `--mark: ${paintOf(colored.color)}`,
    role: 'button', tabindex: '0', 'aria-description': about,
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
