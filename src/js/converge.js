// Merging two copies of a store file that never needs the version they both came from: a
// sync tool may bring another computer's copy in any order, after any number of the reader's
// own writes, or as a conflict copy beside the file. Every merge here is commutative,
// associative and idempotent, and its result is laid out by its content alone, so two
// readers that have seen the same copies write the same bytes and stop.
//
// What was deleted is recorded (id and time), never inferred from an item missing in a copy.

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

const sortedKeys = (object) => Object.keys(object).sort();
const union = (a = {}, b = {}) => [...new Set([...Object.keys(a), ...Object.keys(b)])].sort();

// Deletion records, id to time, for each kind of record: the later time of each id.
export function mergeDeletions(a = {}, b = {}) {
  const merged = {};
  for (const kind of union(a, b)) {
    const times = { ...a[kind] };
    for (const [id, time] of Object.entries(b[kind] ?? {})) if (!(timeOf(times[id]) >= time)) times[id] = time;
    merged[kind] = Object.fromEntries(sortedKeys(times).map((id) => [id, times[id]]));
  }
  return merged;
}

// A record is gone when it was deleted at or after its last change.
export const isDeleted = (record, deleted = {}) => Object.hasOwn(deleted, record.id) && deleted[record.id] >= timeOf(record.updated);

// The order records are kept and written in: by last change, then id. A saved record has the
// latest time, so it still goes to the end, where the reader's own order put it.
export const byChange = (a, b) => (timeOf(a.updated) < timeOf(b.updated) ? -1 : timeOf(a.updated) > timeOf(b.updated) ? 1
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

// A list in the order `mergeRecords` gives, unchanged when it is in that order already.
export function inChangeOrder(list) {
  for (let i = 1; i < list.length; i += 1) if (byChange(list[i - 1], list[i]) > 0) return [...list].sort(byChange);
  return list;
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
  if (Object.keys(changed).length) merged.changed = Object.fromEntries(sortedKeys(changed).map((key) => [key, changed[key]]));
  return merged;
}
