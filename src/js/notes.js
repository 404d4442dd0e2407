// The reader's notes, kept in notes.json: free notes, and notes, highlights and saved
// verses at places in Scripture. Each chapter's notes and the notes in reading order are
// kept at hand for the list they were gathered from, as every drawing asks for them.
import { changed, keepFile, queueWrite } from './store-files.js';
import { noteFields, notesShape } from './stored-shapes.js';
import { isDeleted, mergeRecords } from './merge.js';
import { deleted, onDeletions, recordDeletion } from './deletions.js';
import { newId, now } from './record-stamps.js';
import { BOOK_CODES } from './books.js';

const isEmpty = (value) => value === undefined || value === null || value === '' || value === false;

function samePlace(a, b) {
  const words = (note) => note.words ?? {};
  return a.book === b.book && a.chapter === b.chapter && a.from === b.from && a.to === b.to &&
    (words(a).bible ?? '') === (words(b).bible ?? '') && words(a).start === words(b).start &&
    words(a).end === words(b).end;
}

function readingOrder(note) {
  if (!note.book) return -1;
  return BOOK_CODES.indexOf(note.book) * 1e6 + note.chapter * 1e3 + (parseInt(note.from, 10) || 0);
}

const sortedFor = { list: null, sorted: [] };

// A copy of `list` without `gone` (a copy and one search: quicker than a filter over years of notes).
function without(list, gone) {
  const copy = [...list];
  const at = gone ? copy.indexOf(gone) : -1;
  if (at >= 0) copy.splice(at, 1);
  return copy;
}

// `after` is `before` without `gone` and with `added` at its end, so `added` comes after the
// notes of its place and the others keep their order.
function moveInSorted(before, after, gone, added) {
  if (sortedFor.list !== before) return;
  const sorted = without(sortedFor.sorted, gone);
  if (added) {
    const order = readingOrder(added);
    let [low, high] = [0, sorted.length];
    while (low < high) {
      const middle = (low + high) >> 1;
      if (readingOrder(sorted[middle]) <= order) low = middle + 1;
      else high = middle;
    }
    sorted.splice(low, 0, added);
  }
  Object.assign(sortedFor, { list: after, sorted });
}

// The Scripture notes of each chapter, in list order, for the list they were gathered from:
// every drawing asks for its chapter's notes, and a change moves only its own chapter's.
let byChapter = { list: null, notes: new Map() };
const chapterKey = (place) => `${place.book} ${place.chapter}`;

function chapters(list) {
  if (byChapter.list !== list) {
    const gathered = new Map();
    for (const note of list) {
      if (!note.book) continue;
      const key = chapterKey(note);
      if (!gathered.has(key)) gathered.set(key, []);
      gathered.get(key).push(note);
    }
    byChapter = { list, notes: gathered };
  }
  return byChapter.notes;
}

// `after` is `before` without `gone` and with `added` at its end.
function moveInChapters(before, after, gone, added) {
  if (byChapter.list !== before) return;
  const gathered = new Map(byChapter.notes);
  if (gone?.book) gathered.set(chapterKey(gone), gathered.get(chapterKey(gone)).filter((note) => note !== gone));
  if (added?.book) gathered.set(chapterKey(added), [...(gathered.get(chapterKey(added)) ?? []), added]);
  byChapter = { list: after, notes: gathered };
}

export const notes = {
  list: [],
  inChapter(book, chapter) {
    return [...(chapters(this.list).get(chapterKey({ book, chapter })) ?? [])];
  },
  at(place) {
    return chapters(this.list).get(chapterKey(place))?.find((note) => samePlace(note, place));
  },
  // Kept while the list is the same: every change puts a new list in its place. Each note's
  // place and position in the list make one number, so the engine's own numeric sort keeps
  // notes of one place in list order (as a stable sort would) and needs no comparisons in script.
  // A file from elsewhere may name a book or verse no number fits; it is sorted the slow way.
  sorted() {
    const { list } = this;
    if (sortedFor.list !== list) {
      const keys = new Float64Array(list.length);
      list.forEach((note, i) => { keys[i] = (readingOrder(note) + 1) * list.length + i; });
      sortedFor.list = list;
      if (keys.every((key) => key >= 0 && Number.isSafeInteger(key))) {
        keys.sort();
        sortedFor.sorted = [];
        for (const key of keys) sortedFor.sorted.push(list[key % list.length]);
      } else {
        sortedFor.sorted = [...list].sort((a, b) => readingOrder(a) - readingOrder(b));
      }
    }
    return [...sortedFor.sorted];
  },
  get(id) {
    return this.list.find((note) => note.id === id);
  },
  // Creates, changes or removes a note; a note with none of its fields left is gone.
  save(place, change) {
    const existing = place.id ? this.get(place.id) : this.at(place);
    const merged = { ...place, ...existing, ...change };
    const record = { id: existing?.id ?? newId(), updated: now() };
    for (const [key, value] of Object.entries(merged)) if (!(key in record) && !isEmpty(value)) record[key] = value;
    const kept = noteFields.some((field) => field in record);
    if (existing && !kept) recordDeletion('notes', existing.id);
    const list = without(this.list, existing);
    if (kept) list.push(record);
    moveInChapters(this.list, list, existing, kept && record);
    moveInSorted(this.list, list, existing, kept && record);
    this.list = list;
    this.write();
    return record;
  },
  remove(id) {
    this.list = this.list.filter((note) => note.id !== id);
    recordDeletion('notes', id);
    this.write();
  },
  write() {
    queueWrite('notes.json');
    changed('notes');
  },
};

// The same records in the same order.
const sameList = (a, b) => a.length === b.length && a.every((item, i) => item === b[i]);

// Notes are kept in the order of their last change, which a saved note keeps by going last.
function takeList(list) {
  if (sameList(list, notes.list)) return false;
  notes.list = list;
  return true;
}

keepFile('notes.json', {
  fits: notesShape,
  text: () => JSON.stringify(notes.list),
  merge: (copy) => takeList(mergeRecords(notes.list, copy, deleted.notes)),
});

onDeletions(() => {
  if (!takeList(notes.list.filter((note) => !isDeleted(note, deleted.notes)))) return;
  queueWrite('notes.json');
  changed('notes', true);
});
