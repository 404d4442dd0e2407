// The merge rules, every one of them here: how copies of a store file (another computer's,
// another reader's, a sync tool's conflict copy) become one, and how an opened backup is laid
// over the store. Plain functions of the records; they change nothing and leave the
// applying to the store.
import { isCustom } from './colors.js';

// ——— Copies of a store file ———
// A sync tool may bring another computer's copy in any order, after any number of the
// reader's own writes, or as a conflict copy beside the file; a second reader on the same
// drive writes its own. No merge here needs the version both copies came from: each is
// commutative, associative and idempotent, and lays its result out by content alone, so two
// readers that have seen the same copies write the same bytes and stop. What was deleted is
// recorded (id and time), never inferred from an item missing in a copy.

// Times are UTC ISO 8601 texts, so comparing them as text orders them; a missing one is oldest.
const timeOf = (value) => (typeof value === 'string' ? value : '');
const textOf = (value) => JSON.stringify(value) ?? '';

// The later of two versions of one thing; on equal times the larger text, a choice both
// sides make alike.
function later(a, b, time) {
  const [ta, tb] = [time(a), time(b)];
  if (ta !== tb) return ta > tb ? a : b;
  return textOf(a) >= textOf(b) ? a : b;
}

// An object with the same members, in the text order of their keys, as every copy writes them.
export const keySorted = (object) => Object.fromEntries(Object.keys(object).sort().map((key) => [key, object[key]]));
const union = (a = {}, b = {}) => [...new Set([...Object.keys(a), ...Object.keys(b)])].sort();

// Deletion records, id to time, for each kind of record: the later time of each id.
export function mergeDeletions(a = {}, b = {}) {
  const merged = {};
  for (const kind of union(a, b)) {
    const times = { ...a[kind] };
    for (const [id, time] of Object.entries(b[kind] ?? {})) if (!(timeOf(times[id]) >= time)) times[id] = time;
    merged[kind] = keySorted(times);
  }
  return merged;
}

// A record is gone when it was deleted at or after its last change.
export const isDeleted = (record, deleted = {}) => Object.hasOwn(deleted, record.id) && deleted[record.id] >= timeOf(record.updated);

// The order records are kept and written in: by last change, then id. A saved record has the
// latest time, so it still goes to the end, where the reader's own order put it.
const byChange = (a, b) => (timeOf(a.updated) < timeOf(b.updated) ? -1 : timeOf(a.updated) > timeOf(b.updated) ? 1
  : a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

// Lists of records with `id` and `updated` (notes, studies): every id of either, in its
// later version, less those deleted since.
export function mergeRecords(a = [], b = [], deleted = {}) {
  const byId = new Map();
  for (const record of [...a, ...b]) {
    const kept = byId.get(record.id);
    byId.set(record.id, kept ? later(kept, record, (r) => timeOf(r.updated)) : record);
  }
  return [...byId.values()].filter((record) => !isDeleted(record, deleted)).sort(byChange);
}

// Answers to studies, study id to { at, updated, steps }: each step's entry by its own time
// (a cleared answer is an entry too, so clearing travels like writing), the place to go on
// at by the record's time.
export function mergeAnswers(a = {}, b = {}) {
  const merged = {};
  for (const id of union(a, b)) {
    const [mine, theirs] = [a[id], b[id]];
    if (!mine || !theirs) {
      merged[id] = mine ?? theirs;
      continue;
    }
    const steps = {};
    for (const step of union(mine.steps, theirs.steps)) {
      const [x, y] = [mine.steps?.[step], theirs.steps?.[step]];
      steps[step] = x && y ? later(x, y, (entry) => timeOf(entry.updated)) : x ?? y;
    }
    const place = later(mine, theirs, (answer) => timeOf(answer.updated));
    merged[id] = { ...place, steps };
  }
  return merged;
}

// Settings, with `changed` (key to the time it was last set): each key from the copy that set
// it later. Keys keep the order of `order`, then the others in text order.
export function mergeSettings(a = {}, b = {}, order = []) {
  const times = [a.changed ?? {}, b.changed ?? {}];
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  keys.delete('changed');
  const merged = {};
  const changed = {};
  for (const key of [...order.filter((key) => keys.has(key)), ...[...keys].filter((key) => !order.includes(key)).sort()]) {
    const sides = [a, b].map((side, i) => ({ present: Object.hasOwn(side, key), value: side[key], time: timeOf(times[i][key]) }))
      .filter((side) => side.present);
    const chosen = sides.reduce((x, y) => later(x, y, (side) => side.time));
    merged[key] = chosen.value;
    if (chosen.time) changed[key] = chosen.time;
  }
  if (Object.keys(changed).length) merged.changed = keySorted(changed);
  return merged;
}

// Studies by id with their answers; answers to a study no longer there are dropped.
export function mergeStudies(mine, theirs, deleted) {
  const list = mergeRecords(mine.list, theirs.list, deleted);
  const ids = new Set(list.map((study) => study.id));
  const answers = mergeAnswers(mine.answers, theirs.answers);
  return { list, answers: Object.fromEntries(Object.entries(answers).filter(([id]) => ids.has(id))) };
}

// ——— A backup laid over the store: the copy changed last wins ———

// A backup's copy wins when it was changed later; on equal times the one already held.
const changedLater = (item, than) => item.updated > than.updated;

// A Scripture note's place (its verses, and its words where it marks some) and its kinds
// (written, highlighted, saved) as one text; null for a note of no place. Two notes on one
// verse, a highlight and a written note, stay two: a backup note matches by place only a
// note of its own kinds.
const placeOf = (note) => (note.book
  ? JSON.stringify([note.book, note.chapter, note.from, note.to, note.words?.bible ?? '', note.words?.start, note.words?.end,
    Boolean(note.text || note.title), Boolean(note.color), Boolean(note.saved)])
  : null);

// Answers from a backup: a step's entry that says something wins over one that does not,
// and the reader's own place to go on at over theirs.
const saysSomething = (entry) => Boolean(entry?.text || entry?.done);
const placeToGoOn = (mine, theirs) => mine || theirs;

// Lays `incoming` over `list` item by item: one takes the place of the item with its id or,
// when its id is not there, of the first item at its place (`placeKey`) whose id the backup
// does not hold either, but only when it was changed later; one that matches neither is
// added. So the reader's own backup matches everything by id and changes nothing. Items
// are found by key, so a long list costs no more per item. Returns the merged list and the
// count of items that came in.
function mergeLatest(list, incoming, placeKey = () => null) {
  const merged = [...list];
  const byId = new Map();
  merged.forEach((item, i) => byId.has(item.id) || byId.set(item.id, i));
  const theirs = new Set(incoming.map((item) => item.id));
  const byPlace = new Map();
  merged.forEach((item, i) => {
    const place = placeKey(item);
    if (place === null || theirs.has(item.id)) return;
    if (!byPlace.has(place)) byPlace.set(place, []);
    byPlace.get(place).push(i);
  });
  let count = 0;
  for (const item of incoming) {
    const place = byId.has(item.id) ? null : placeKey(item);
    const i = byId.get(item.id) ?? (place === null ? undefined : byPlace.get(place)?.[0]);
    if (i === undefined) {
      byId.set(item.id, merged.length);
      merged.push(item);
    } else if (changedLater(item, merged[i])) {
      if (merged[i].id !== item.id) {
        byPlace.get(place).shift();
        byId.delete(merged[i].id);
        byId.set(item.id, i);
      }
      merged[i] = item;
    } else {
      continue;
    }
    count += 1;
  }
  return { merged, count };
}

export const mergeLatestNotes = (list, incoming) => mergeLatest(list, incoming, placeOf);
export const mergeLatestStudies = (list, incoming) => mergeLatest(list, incoming);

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
