// The notes panel: everything the reader highlighted, saved or wrote, in Bible order, with
// its filters, editor, print, readable copy and backups; and the opening of shared files.
import { $, el, fill, icon, button, say, sure, afterPaint } from './dom.js';
import { ui } from './ui.js';
import { notes, studies, backupFile, openShared, addBackup } from './store.js';
import { printOut, saveReadable, saveFile, today } from './print.js';
import { nameOf, paintOf } from './colors.js';

const SHEET_TITLE = 'My Bible notes';

// Kept for the life of the page, so closing and reopening the panel keeps them.
const state = { kind: 'all', filter: '' };

const KINDS = [
  ['all', 'All', () => true],
  ['text', 'Notes', (note) => note.text || note.title],
  ['color', 'Highlights', (note) => note.color],
  ['saved', 'Saved', (note) => note.saved],
];

// The entries drawn at first, and added by each "Show more"; the first few, which fill the
// panel, come at once and the rest of them right after that frame.
const PAGE = 100;
const AT_ONCE = 12;

// A note's place as its Bible writes it; a note of no place is headed by its title.
const headed = (note, heading) => (note.book ? ui.ownWords(heading) : heading);

// Quoted words come from the Bible they were chosen in; whole verses from the main Bible.
const quoteLook = (note) => ui.look(note.words?.bible);

// What the panel shows of a note and searches in, made once per note record and main Bible.
const made = new WeakMap();

function facts(note) {
  const bible = ui.bible();
  let kept = made.get(note);
  if (kept?.bible !== bible) {
    const label = note.book ? ui.label(note) : '';
    const quote = note.words ? note.words.quote : label && ui.passage(note).map((verse) => verse.text).join(' ');
    const searched = [note.title, note.text, label, quote].filter(Boolean).join(' ').toLowerCase();
    kept = { bible, heading: label || note.title || 'Note', quote, searched };
    made.set(note, kept);
  }
  return kept;
}

// Makes the notes' search texts a few milliseconds at a time, with pauses between, while the
// list is shown: a word typed into the filter then finds them made, and a frame or a key
// never waits long behind them.
function prepare(list, holder) {
  let i = 0;
  const slice = () => {
    const until = performance.now() + 6;
    while (i < list.length && performance.now() < until) facts(list[i++]);
    if (i < list.length && holder.isConnected) setTimeout(slice, 50);
  };
  afterPaint().then(slice);
}

// The notes listed, one at a time in list order: the panel tests only as many as it draws.
function* listing(sorted) {
  const [, , shows] = KINDS.find(([kind]) => kind === state.kind);
  const wanted = state.filter.toLowerCase();
  for (const note of sorted) if (shows(note) && (!wanted || facts(note).searched.includes(wanted))) yield note;
}

const listed = () => [...listing(notes.sorted())];

// The print sheet and readable copy of the notes.
function sheet(list) {
  return [
    el('h1', null, SHEET_TITLE),
    el('p', { class: 'quiet' }, today()),
    list.map((note) => {
      const { heading, quote } = facts(note);
      return el('section', null, el('h2', null, headed(note, heading)),
        quote ? el('blockquote', quoteLook(note), quote) : note.book && el('p', { class: 'quiet' }, ui.missing(note)),
        note.text && el('p', { class: 'text' }, note.text));
    }),
  ];
}

function entry(note) {
  const { heading, quote } = facts(note);
  const head = [
    el('b', null,
      note.color && el('span', { class: 'dot', style: `--c: ${paintOf(note.color)}`, title: nameOf(note.color) }),
      note.saved && icon('bookmark', 'flag'),
      headed(note, heading)),
    quote && el('span', { class: 'clip quiet', ...quoteLook(note) }, quote),
    note.text && el('span', { class: 'text' }, note.text),
  ];
  const remove = () => {
    notes.remove(note.id);
    say('Deleted.');
  };
  return el('li', { class: 'note-entry' },
    note.book
      ? el('button', { class: 'hit', type: 'button', id: `cta-notes-go-${note.id}`, onclick: () => ui.go(note, { keepPanel: true }) }, head)
      : el('div', { class: 'hit' }, head),
    el('div', { class: 'actions' },
      button(`cta-notes-edit-${note.id}`, note.text ? 'Edit' : 'Write a note', () => openNotes({ edit: note.id }), { class: 'btn small' }),
      button(`cta-notes-delete-${note.id}`, 'Delete', sure(remove), { class: 'btn small' })));
}

function editor(note) {
  const free = !note.book;
  const title = free && el('input', { id: 'note-title', class: 'text-input', value: note.title ?? '' });
  const text = el('textarea', { id: 'note-text', class: 'text-input', rows: '6' });
  text.value = note.text ?? '';
  const save = (event) => {
    event.preventDefault();
    const written = text.value.trim();
    const named = free ? title.value.trim() : '';
    if (free && !written && !named) {
      text.focus();
      return;
    }
    notes.save(note.id ? { id: note.id } : {}, free ? { title: named, text: written } : { text: written });
    openNotes();
  };
  ui.showPanel('notes', 'My notes', el('form', { class: 'group note-editor', onsubmit: save },
    free ? el('div', { class: 'field' }, el('label', { for: 'note-title' }, 'Title'), title) : el('b', null, ui.placeLabel(note)),
    el('div', { class: 'field' }, el('label', { for: 'note-text' }, 'Note'), text),
    el('div', { class: 'actions' },
      el('button', { class: 'btn solid', type: 'submit', id: 'cta-notes-save' }, 'Save note'),
      button('cta-notes-cancel', 'Cancel', () => openNotes()))));
  (free ? title : text).focus();
}

// Shows the list, or with `edit` ("new" or a note's id) the editor; `message` goes above the
// list. Drawn again after a change, every entry comes at once, so the focus finds its control.
export function openNotes({ edit, message, allAtOnce = false } = {}) {
  const note = edit === 'new' ? {} : edit && notes.get(edit);
  if (note) {
    editor(note);
    return;
  }
  const holder = el('div', { class: 'notes-list' });
  const print = button('cta-notes-print', 'Print', () => printOut(SHEET_TITLE, sheet(listed())), { icon: 'printer' });
  const readable = button('cta-notes-readable', 'Save a readable copy', () => saveReadable(SHEET_TITLE, sheet(listed())), { icon: 'file-text' });
  // Only the first entries are drawn, so a list of thousands opens as fast as a short one.
  const sorted = notes.sorted();
  const hits = el('ul', { class: 'hits' });
  let rest;
  let following;
  let pending = []; // the notes of the last hundred not drawn yet
  const drawPending = () => hits.append(...pending.splice(0).map(entry));
  const showMore = () => {
    drawPending();
    const next = [];
    for (; next.length < PAGE && !following.done; following = rest.next()) next.push(following.value);
    const first = allAtOnce ? PAGE : AT_ONCE;
    hits.append(...next.slice(0, first).map(entry));
    pending = next.slice(first);
    const mine = pending;
    if (mine.length) afterPaint().then(() => { if (pending === mine && hits.isConnected) drawPending(); });
    more.hidden = following.done;
    return next;
  };
  const more = button('cta-notes-more', 'Show more', () => {
    const [first] = showMore();
    if (more.hidden) $(`cta-notes-${first.book ? 'go' : 'edit'}-${first.id}`).focus();
  }, { class: 'btn outlined wide' });
  const refilter = () => {
    rest = listing(sorted);
    following = rest.next();
    pending = [];
    hits.replaceChildren();
    const shown = showMore().length > 0;
    fill(holder, shown
      ? [hits, more]
      : el('p', { class: 'status' }, notes.list.length ? 'Nothing matches.' : 'Nothing here yet. Click a verse, or drag across some words, then highlight it or write a note.'));
    print.disabled = readable.disabled = !shown;
  };
  const kinds = notes.list.length > 0 && [
    el('div', { class: 'field' }, el('span', { class: 'label', id: 'notes-show' }, 'Show'),
      el('div', { class: 'choices', role: 'group', 'aria-labelledby': 'notes-show' }, KINDS.map(([kind, text]) =>
        button(`cta-notes-${kind}`, text, () => {
          state.kind = kind;
          openNotes();
          $(`cta-notes-${kind}`).focus();
        }, { class: 'btn', 'aria-pressed': String(state.kind === kind) })))),
    el('div', { class: 'field' }, el('label', { for: 'notes-find' }, 'Find in my notes'),
      el('input', {
        type: 'search', id: 'notes-find', class: 'text-input', placeholder: 'Find in my notes', value: state.filter,
        oninput: (event) => { state.filter = event.target.value; refilter(); },
      })),
  ];
  refilter();
  prepare(sorted, holder);
  ui.showPanel('notes', 'My notes',
    message && el('p', { class: 'message', role: 'status' }, message),
    el('div', { class: 'actions' }, button('cta-notes-new', 'New note', () => openNotes({ edit: 'new' }), { icon: 'plus' }), print),
    kinds,
    holder,
    el('details', { class: 'tips' }, el('summary', { id: 'cta-notes-keep' }, 'Keep a copy or bring one back'),
      el('div', { class: 'tips-body' },
        el('p', null, 'A backup holds all your notes, highlights, studies and answers. Keep it on a USB stick or send it to yourself. After a new install, bring it back here. A readable copy opens in a web browser or Word.'),
        el('div', { class: 'actions' },
          button('cta-notes-backup', 'Save a backup', saveBackup, { icon: 'download' }),
          button('cta-notes-import', 'Open a backup', () => $('shared-file').click(), { icon: 'folder-open' }),
          readable))));
  ui.rebuildOnChange(() => openNotes({ allAtOnce: true }));
}

export function saveBackup() {
  const added = ui.bibles().filter((bible) => bible.added).map(({ id, name }) => ({ id, name }));
  return saveFile(`Bible notes ${today()}.biblebackup`, backupFile(added));
}

// A study file is offered in the studies panel; a backup is merged at once.
export function openSharedText(text) {
  let shared;
  try {
    shared = openShared(text);
  } catch (error) {
    say(error.message, true);
    return;
  }
  if (shared.kind === 'study') {
    ui.openStudies({ offered: shared.study });
    return;
  }
  let added;
  try {
    added = addBackup(shared);
  } catch (error) {
    console.error(error);
    say('That backup could not be added. Nothing was changed.', true);
    return;
  }
  const have = new Set(ui.bibles().map((bible) => bible.id));
  const missing = shared.bibles.filter((bible) => bible.id && !have.has(bible.id)).map((bible) => bible.name || bible.id);
  let message = `${added.notes} notes and ${added.studies} studies were added or updated.`;
  if (missing.length) message += ` You also had these Bibles: ${missing.join(', ')}. You can download them again in Settings.`;
  openNotes({ message });
}

// The studies and answers as searchable items: one for each study, then one for each step.
export function studyTexts() {
  const joined = (...parts) => parts.filter(Boolean).join(' · ');
  return studies.list.flatMap((study) => {
    const answers = studies.answer(study.id).steps;
    return [
      { study: study.id, title: study.title, text: joined(study.title, study.about) },
      ...study.steps.map((step, i) => ({
        study: study.id, title: `${study.title}, step ${i + 1}`, text: joined(step.title, step.text, step.question, answers[i]?.text),
      })),
    ];
  }).filter((item) => item.text);
}
