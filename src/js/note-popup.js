// The popup a note's caller opens beside itself: the note's text in its Bible's language and
// direction, and its cross references as buttons that go there. Escape or a press elsewhere
// closes it, and the focus goes back to the caller.
import { el } from './dom.js';
import { library } from './library.js';
import { settings } from './store.js';
import { label } from './places.js';
import { ui } from './ui.js';

let shown = null; // { popup, caller }

// A note's text: plain runs, the verse's words it quotes (`q`) and other readings (`qa`).
const runs = (t = []) => t.map((run) => (typeof run === 'string' ? run
  : el('em', { class: run.q !== undefined ? 'quoted' : 'other-reading' }, run.q ?? run.qa)));

function references(places, bible) {
  return places.map((place) => el('button', {
    class: 'xref', type: 'button', onclick: () => {
      closeNote({ refocus: false });
      ui.go(place); // a step in the history
    },
  }, label(place, bible)));
}

// Beside the caller, below it where there is room, else above; never past the window's sides.
function place(popup, caller) {
  const at = caller.getBoundingClientRect();
  const box = popup.getBoundingClientRect();
  const margin = 8;
  const below = at.bottom + 4;
  const top = below + box.height <= innerHeight - margin ? below : Math.max(margin, at.top - 4 - box.height);
  const left = Math.min(Math.max(margin, at.left - box.width / 2), innerWidth - margin - box.width);
  popup.style.top = `${top}px`;
  popup.style.left = `${Math.max(margin, left)}px`;
}

export function closeNote({ refocus = true } = {}) {
  if (!shown) return;
  const { popup, caller } = shown;
  shown = null;
  popup.remove();
  caller.setAttribute('aria-expanded', 'false');
  if (refocus && caller.isConnected) caller.focus({ preventScroll: true });
}

// Opens the note of `caller` (a `.note-call` in a verse, drawn from notes that had come);
// pressed again, it closes.
export function openNote(caller) {
  const again = shown?.caller === caller;
  closeNote({ refocus: again });
  if (again) return;
  const { bible, verse: n } = caller.closest('.v').dataset;
  const { book, chapter } = settings.at;
  const index = library.chapter(bible, book, chapter).findIndex((v) => v.n === n);
  const note = library.extrasNow(bible, book, chapter, 'f')?.[index]?.[Number(caller.dataset.note)];
  if (!note) return;
  const crossReference = note.k === 'x';
  const title = caller.getAttribute('aria-label');
  const text = crossReference && note.x?.length ? [] : runs(note.t);
  const popup = el('div', { id: 'note-popup', class: 'note-popup', role: 'dialog', 'aria-label': title, tabindex: '-1' },
    el('p', library.look(bible), note.r && el('b', null, `${note.r} `), text),
    note.x?.length > 0 && el('p', { class: 'xrefs', ...library.look(bible) }, references(note.x, bible)));
  popup.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.stopPropagation(); // the verse tools under it stay open
      closeNote();
    } else if (event.code === 'Tab') {
      // Tab goes through the note's places, then on from the caller as if the note were there.
      const places = [...popup.querySelectorAll('.xref')];
      const at = places.indexOf(document.activeElement);
      const next = at + (event.shiftKey ? -1 : 1);
      if (at < 0 || next < 0 || next >= places.length) closeNote();
    }
  });
  document.body.append(popup);
  shown = { popup, caller };
  caller.setAttribute('aria-expanded', 'true');
  place(popup, caller);
  (popup.querySelector('.xref') ?? popup).focus({ preventScroll: true });
}

// A press outside the popup and its caller closes it; the focus goes back to the caller unless
// the press put it on something else.
export function takeNotePresses() {
  document.addEventListener('pointerdown', (event) => {
    if (!shown || shown.popup.contains(event.target) || event.target === shown.caller) return;
    const { caller } = shown;
    closeNote({ refocus: false });
    document.addEventListener('pointerup', () => {
      if (document.activeElement === document.body && caller.isConnected) caller.focus({ preventScroll: true });
    }, { capture: true, once: true });
  }, true);
}
