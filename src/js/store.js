// Everything the reader makes, kept in three files of the reader folder: the settings, the
// notes and the studies. Every change changes memory at once and queues a write of the
// whole file; the writes run one at a time in the order of the changes.
import { host } from './host.js';
import { afterPaint } from './dom.js';
import { BOOK_CODES, isObject } from './usfm.js';
import { ownColors } from './colors.js';
import {
  backupAnswer, backupColors, mergeLatestNotes, mergeLatestStudies, mergeNotes, mergeSettings, mergeStudies,
} from './merge.js';
import { noteFields, notesShape, parseStored, settingsShape, studiesShape } from './stored-shapes.js';
import { newId, now } from './record-stamps.js';
import { cleanBackup, cleanNote, cleanStudy } from './cleaning.js';

export { addedBibles } from './added-bibles.js';
export { cleanNote, cleanStudy };

const defaults = () => ({
  colors: [], main: 'nya', second: 'kjv', compare: true, notes: true, updates: true,
  size: 19, font: 'serif', theme: 'auto', lines: false, at: { book: 'GEN', chapter: 1 },
});

const method = (target, name, action) => Object.defineProperty(target, name, { value: action });

// Raises "change" after every change, its detail naming what changed: { what: 'settings' },
// { what: 'notes' } or { what: 'studies' }, with `outside` true when another program made
// the change and it was merged in.
export const store = new EventTarget();
const changed = (what, outside = false) => store.dispatchEvent(new CustomEvent('change', { detail: { what, outside } }));

// Failed writes land here, and store files another program left damaged; the reading page
// puts up its own reporters once it runs.
export const trouble = { report: (error) => console.error(error), damaged: (error) => console.error(error) };

// Loads, writes and merges run one at a time, in the order they were asked for.
let queue = Promise.resolve();
function enqueue(step) {
  const run = () => step().then(null, (error) => trouble.report(error));
  queue = queue.then(run, run);
}

// What each store file held when the reader last read or wrote it (null: no file): the
// base the reader's own version and a version another program wrote are merged from.
const base = new Map();
// Files found damaged on disk: never written over, read again at their next change.
const damaged = new Set();

// `textOf` gives the file's text when its write starts, after the frame, so a write queued
// before a merge carries the merged-in changes too.
function queueWrite(name, textOf) {
  enqueue(() => writeStored(name, textOf));
}

async function writeStored(name, textOf) {
  if (damaged.has(name)) return takeIn(name, await host.read(name));
  await afterPaint();
  const text = textOf();
  const answer = await host.write(name, text);
  if (answer?.outside === undefined) base.set(name, text);
  else await takeIn(name, answer.outside);
}

// The version another program left on disk, merged with the reader's own over the base;
// the result is written back unless it is that version already. A file removed or emptied
// from outside gets the reader's own version again.
async function takeIn(name, theirs) {
  damaged.delete(name); // sound again, or found damaged once more below
  if (theirs !== base.get(name)) {
    let value;
    try {
      value = theirs ? parseStored(name, theirs, fileShapes[name]) : undefined;
    } catch (error) {
      damaged.add(name);
      trouble.damaged(error);
      return;
    }
    const was = base.get(name);
    if (value !== undefined) storeFiles[name].merge(was ? JSON.parse(was) : undefined, value);
    base.set(name, theirs);
    changed(name.replace('.json', ''), true);
  }
  if (storeFiles[name].text() !== theirs) await writeStored(name, storeFiles[name].text);
}

// Resolves once no write is left in the queue, also those queued while it waited; before
// the reader folder changes, so that no write meant for the old folder lands in the new one.
export async function drain() {
  let waited;
  while (waited !== queue) {
    waited = queue;
    await waited;
  }
}

const recordKeys = Object.keys(defaults());

// The record's keys first, then any others; built as text because an object would put
// number-like keys ("7") before all the rest.
function settingsText() {
  const keys = [...recordKeys, ...Object.keys(settings).filter((key) => !recordKeys.includes(key))];
  const members = keys.flatMap((key) => {
    const value = JSON.stringify(settings[key]);
    return value === undefined ? [] : [`${JSON.stringify(key)}:${value}`];
  });
  return `{${members.join(',')}}`;
}

function mirrorSettings(text) {
  try {
    localStorage.setItem('settings', text); // read before the first paint
  } catch {
    // without Web Storage the next start only paints the default look first
  }
}

export const settings = {};
method(settings, 'save', (change) => {
  Object.assign(settings, change);
  mirrorSettings(settingsText());
  queueWrite('settings.json', settingsText);
  changed('settings');
});

// Stored keys that would replace the record's own operation or its prototype are no settings.
const notSetting = (key) => key === 'save' || key === '__proto__';

function replaceSettings(values = {}) {
  for (const key of Object.keys(settings)) delete settings[key];
  Object.assign(settings, defaults());
  for (const [key, value] of Object.entries(values)) if (!notSetting(key)) settings[key] = value;
}
replaceSettings({});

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
    this.write();
  },
  write() {
    queueWrite('notes.json', () => JSON.stringify(this.list));
    changed('notes');
  },
};

export const studies = {
  list: [],
  answers: {},
  get(id) {
    return this.list.find((study) => study.id === id);
  },
  save(study) {
    const { id, updated, ...rest } = structuredClone(study);
    const record = { id: id || newId(), updated: now(), ...rest };
    this.list = [...this.list.filter((kept) => kept.id !== record.id), record];
    // A step removed in the editor may have been the one to continue at.
    const answer = this.answer(record.id);
    if (answer.at >= record.steps.length) {
      this.answers = { ...this.answers, [record.id]: { ...answer, at: Math.max(record.steps.length - 1, 0) } };
    }
    this.write();
    return record;
  },
  remove(id) {
    this.list = this.list.filter((study) => study.id !== id);
    delete this.answers[id];
    this.write();
  },
  // Ids such as "constructor" are the names of every object's own members, so answers are
  // only ever looked up and set as own members.
  answer(id) {
    return (Object.hasOwn(this.answers, id) && this.answers[id]) || { at: 0, steps: {} };
  },
  saveAnswer(id, change) {
    this.answers = { ...this.answers, [id]: { ...this.answer(id), ...change } };
    this.write();
  },
  write() {
    queueWrite('studies.json', () => JSON.stringify({ list: this.list, answers: this.answers }));
    changed('studies');
  },
};

const fileShapes = { 'settings.json': settingsShape, 'notes.json': notesShape, 'studies.json': studiesShape };
const STORE_FILES = Object.keys(fileShapes); // in the order they are loaded

// A file's parsed content with its text; missing or empty files give `fallback`.
async function readStored(name, fallback) {
  const stored = await host.read(name);
  return { stored, value: stored ? parseStored(name, stored, fileShapes[name]) : fallback };
}

// A Web Storage copy, or nothing when it is absent, does not parse or does not fit.
function fromWebStorage(key, fits = () => true) {
  try {
    const value = JSON.parse(localStorage.getItem(key));
    return value !== null && fits(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

// The first version kept verse marks in Web Storage, keyed like "DAN.8.14".
function carriedOverMarks() {
  const marks = fromWebStorage('marks');
  if (!isObject(marks)) return [];
  return Object.entries(marks).flatMap(([key, mark]) => {
    const [book, chapter, from] = key.split('.');
    const note = cleanNote({ book, chapter: Number(chapter), from, color: mark?.color, saved: mark?.saved, text: mark?.note });
    return note ? [note] : [];
  });
}

// Loads the three files, one after another; nothing changes unless all three could be read.
// Resolves with true when there were no studies yet (the first start).
async function load() {
  const read = [];
  for (const name of STORE_FILES) read.push(await readStored(name, undefined));
  const [storedSettings, storedNotes, storedStudies] = read.map(({ value }) => value);
  replaceSettings(storedSettings ?? fromWebStorage('settings', fileShapes['settings.json']));
  notes.list = storedNotes ?? carriedOverMarks();
  studies.list = storedStudies?.list ?? [];
  studies.answers = storedStudies?.answers ?? {};
  base.clear();
  damaged.clear();
  STORE_FILES.forEach((name, i) => base.set(name, read[i].stored));
  for (const name of STORE_FILES) changed(name.replace('.json', ''));
  return storedStudies === undefined;
}

// In the queue, so that a change from outside that arrives meanwhile is merged after it.
export function loadStore() {
  const loaded = queue.then(load);
  queue = loaded.then(() => {}, () => {});
  return loaded;
}

// Merges one store file's content from another program into memory, by the rules of merge.js.
const storeFiles = {
  'settings.json': {
    text: settingsText,
    merge(was, theirs) {
      replaceSettings(mergeSettings(was, { ...settings }, theirs));
      mirrorSettings(settingsText());
    },
  },
  'notes.json': {
    text: () => JSON.stringify(notes.list),
    merge(was, theirs) {
      notes.list = mergeNotes(was, notes.list, theirs);
    },
  },
  'studies.json': {
    text: () => JSON.stringify({ list: studies.list, answers: studies.answers }),
    merge(was, theirs) {
      Object.assign(studies, mergeStudies(was, { list: studies.list, answers: studies.answers }, theirs));
    },
  },
};

host.onFileChanged((name) => {
  if (Object.hasOwn(storeFiles, name)) enqueue(async () => takeIn(name, await host.read(name)));
});
host.onClosing(drain);

// ——— Exchange files: a study passed to someone else, and a backup of everything ———

const exchangeText = (value) => JSON.stringify(value, null, 1);

export const studyFile = (study) => exchangeText({ type: 'bible-study', format: 1, study });

export const backupFile = (bibles) => exchangeText({
  type: 'bible-notes-backup', format: 1, made: now(), notes: notes.list, colors: settings.colors,
  studies: { list: studies.list, answers: studies.answers }, bibles,
});

// Reads a study file or a backup file, cleaned; changes nothing.
export function openShared(text) {
  let raw;
  try {
    raw = JSON.parse(text);
  } catch {
    throw new Error('That file could not be read. Ask for it to be sent again.');
  }
  if (raw?.type === 'bible-study') return { kind: 'study', study: cleanStudy(raw.study) };
  if (raw?.type === 'bible-notes-backup') return cleanBackup(raw);
  throw new Error('That is not a Bible study or a notes backup from this reader.');
}

// Merges an opened backup into the store, so that the copy changed last wins. Everything
// is worked out before anything changes, so a backup that fails changes nothing.
export function addBackup(backup) {
  const mergedNotes = mergeLatestNotes(notes.list, backup.notes);
  const mergedStudies = mergeLatestStudies(studies.list, backup.studies);
  const answers = { ...studies.answers };
  for (const [id, theirs] of Object.entries(backup.answers)) answers[id] = backupAnswer(studies.answer(id), theirs);
  const own = ownColors(settings.colors);
  const colors = backupColors(own, backup);
  notes.list = mergedNotes.merged;
  studies.list = mergedStudies.merged;
  studies.answers = answers;
  notes.write();
  if (colors.join() !== own.join()) settings.save({ colors });
  studies.write();
  return { notes: mergedNotes.count, studies: mergedStudies.count };
}
