// Three-way merging of a store file that another program changed (a sync tool bringing
// another computer's notes, a second reader on the same drive): the version the reader
// last read or wrote (the base), the reader's own and the one now on disk ("theirs").
// A side that changed something since the base gets its change; `both` settles what both
// sides changed, given (mine, theirs, base). Absent (undefined) counts as a version too: a
// deletion is a change.

const sameValue = (a, b) => a === b || JSON.stringify(a) === JSON.stringify(b);
// Every change of a note or a study sets its `updated`, so equal times are the same version.
const sameVersion = (a, b) => a === b || (a !== undefined && b !== undefined && a.updated === b.updated);

export function threeWay(base, mine, theirs, both, same = sameValue) {
  if (same(mine, theirs) || same(theirs, base)) return mine;
  if (same(mine, base)) return theirs;
  return both(mine, theirs, base);
}

// The copy changed last; the reader's own on equal times. A side that deleted an item the
// other changed after the base keeps the changed one.
function later(mine, theirs) {
  if (mine === undefined || theirs === undefined) return mine ?? theirs;
  return theirs.updated > mine.updated ? theirs : mine;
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

export const mergeKeys = (base, mine, theirs, both) =>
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
