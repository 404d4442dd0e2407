// The merge rules, every one of them here: how a store file another program changed is
// merged with the reader's own, and how an opened backup is laid over the store. Plain
// functions of the records; they change nothing and leave the applying to the store.
import { isCustom } from './colors.js';

// ——— Rules both merges follow ———

// The copy changed last wins; on equal times the one already held.
const changedLater = (item, than) => item.updated > than.updated;

// A Scripture note's place (its verses, and its words where it marks some) as one text, so
// notes at the same place are found by key; null for a note of no place.
const placeOf = (note) => (note.book
  ? JSON.stringify([note.book, note.chapter, note.from, note.to, note.words?.bible ?? '', note.words?.start, note.words?.end])
  : null);

// Answers from elsewhere: a step's entry that says something wins over one that does not,
// and the reader's own place to go on at over theirs.
const saysSomething = (entry) => Boolean(entry?.text || entry?.done);
const answeredStep = (mine, theirs) => (saysSomething(mine) ? mine : theirs);
const placeToGoOn = (mine, theirs) => mine || theirs;

// ——— A store file another program changed ———
// (a sync tool bringing another computer's notes, a second reader on the same drive): three
// versions, the one the reader last read or wrote (the base), the reader's own and the one
// now on disk ("theirs"). A side that changed something since the base gets its change;
// `both` settles what both sides changed, given (mine, theirs, base). Absent (undefined)
// counts as a version too: a deletion is a change.

const sameValue = (a, b) => a === b || JSON.stringify(a) === JSON.stringify(b);
// Every change of a note or a study sets its `updated`, so equal times are the same version.
const sameVersion = (a, b) => a === b || (a !== undefined && b !== undefined && a.updated === b.updated);

function threeWay(base, mine, theirs, both, same = sameValue) {
  if (same(mine, theirs) || same(theirs, base)) return mine;
  if (same(mine, base)) return theirs;
  return both(mine, theirs, base);
}

// A side that deleted an item the other changed after the base keeps the changed one.
function later(mine, theirs) {
  if (mine === undefined || theirs === undefined) return mine ?? theirs;
  return changedLater(theirs, mine) ? theirs : mine;
}

// Maps key by key: the reader's keys first in their order, then keys only theirs has.
function mergeMaps(base, mine, theirs, both, same) {
  const merged = new Map();
  for (const key of new Set([...mine.keys(), ...theirs.keys()])) {
    const value = threeWay(base.get(key), mine.get(key), theirs.get(key), both, same);
    if (value !== undefined) merged.set(key, value);
  }
  return merged;
}

const entries = (object) => new Map(Object.entries(object ?? {}));

const mergeKeys = (base, mine, theirs, both) =>
  Object.fromEntries(mergeMaps(entries(base), entries(mine), entries(theirs), both));

// Lists of records with an `id`, matched by id; changed on both sides, the later `updated`.
// Two records made on the two sides since the base for the same thing (a highlight of one
// verse made on both computers) are one when `placeOf` gives them the same key. The
// reader's order is kept; records only theirs has follow in their order.
export function mergeById(base = [], mine = [], theirs = [], placeOf = () => null) {
  const byId = (list) => new Map(list.map((item) => [item.id, item]));
  const before = byId(base);
  const own = byId(mine);
  const ownNew = new Map();
  for (const item of mine) {
    const place = before.has(item.id) ? null : placeOf(item);
    if (place !== null && !ownNew.has(place)) ownNew.set(place, item.id);
  }
  const other = new Map();
  for (const item of theirs) {
    const place = own.has(item.id) || before.has(item.id) ? null : placeOf(item);
    other.set(ownNew.get(place) ?? item.id, item);
  }
  return [...mergeMaps(before, own, other, later, sameVersion).values()];
}

// Settings key by key, the reader's own where both changed a key.
export const mergeSettings = (base, mine, theirs) => mergeKeys(base, mine, theirs, (own) => own);

export const mergeNotes = (base, mine, theirs) => mergeById(base, mine, theirs, placeOf);

function mergeAnswer(mine, theirs, was) {
  if (!mine || !theirs) return mine ?? theirs;
  return {
    at: threeWay(was?.at, mine.at, theirs.at, placeToGoOn),
    steps: mergeKeys(was?.steps, mine.steps, theirs.steps, answeredStep),
  };
}

// Studies by id, answers step by step; answers to a study no longer there are dropped.
export function mergeStudies(base, mine, theirs) {
  const list = mergeById(base?.list, mine.list, theirs.list);
  const ids = new Set(list.map((study) => study.id));
  const answers = mergeKeys(base?.answers, mine.answers, theirs.answers ?? {}, mergeAnswer);
  return { list, answers: Object.fromEntries(Object.entries(answers).filter(([id]) => ids.has(id))) };
}

// ——— A backup laid over the store: the copy changed last wins ———

function noteKeys(note) {
  const place = placeOf(note);
  return place === null ? [`id ${note.id}`] : [`id ${note.id}`, `at ${place}`];
}
const studyKeys = (study) => [`id ${study.id}`];

// Lays `incoming` over `list` item by item: new ones are added, and one that matches an
// item already there (the first in list order sharing one of its keys) takes its place only
// when it was changed later. Items are found by key, so a long list costs no more per item.
// Returns the merged list and the count of items that came in.
function mergeLatest(list, incoming, keysOf) {
  const merged = [...list];
  const where = new Map();
  const file = (item, i) => {
    for (const key of keysOf(item)) {
      if (!where.has(key)) where.set(key, new Set());
      where.get(key).add(i);
    }
  };
  merged.forEach(file);
  let count = 0;
  for (const item of incoming) {
    const found = keysOf(item).flatMap((key) => [...(where.get(key) ?? [])]);
    const i = found.length ? Math.min(...found) : -1;
    if (i < 0) {
      merged.push(item);
      file(item, merged.length - 1);
    } else if (changedLater(item, merged[i])) {
      for (const key of keysOf(merged[i])) where.get(key).delete(i);
      merged[i] = item;
      file(item, i);
    } else {
      continue;
    }
    count += 1;
  }
  return { merged, count };
}

export const mergeLatestNotes = (list, incoming) => mergeLatest(list, incoming, noteKeys);
export const mergeLatestStudies = (list, incoming) => mergeLatest(list, incoming, studyKeys);

// The reader's own answer to a study with a backup's laid over it.
export function backupAnswer(mine, theirs) {
  const kept = Object.entries(mine.steps).filter(([, entry]) => saysSomething(entry));
  return { at: placeToGoOn(mine.at, theirs.at), steps: { ...theirs.steps, ...Object.fromEntries(kept) } };
}

// The reader's own colours after a backup: the backup's, those of its notes, then the
// reader's own ones, at most four.
export function backupColors(own, backup) {
  const custom = [...backup.colors, ...backup.notes.map((note) => note.color), ...own].filter(isCustom);
  return [...new Set(custom)].slice(0, 4);
}
