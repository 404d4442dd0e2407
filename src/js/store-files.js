// The store's files in the reader folder, and the one queue their loads, writes and merges
// run in, one at a time in the order they were asked for. Every change changes memory at
// once and queues a write of the whole file; a file another program changed meanwhile is
// merged in by the rules of its kind and written back.
import { host } from './host.js';
import { afterPaint } from './dom.js';
import { parseStored } from './stored-shapes.js';

// Raises "change" after every change, its detail naming what changed: { what: 'settings' },
// { what: 'notes' } or { what: 'studies' }, with `outside` true when another program made
// the change and it was merged in.
export const store = new EventTarget();
export const changed = (what, outside = false) => store.dispatchEvent(new CustomEvent('change', { detail: { what, outside } }));
const changedFile = (name, outside) => changed(name.replace('.json', ''), outside);

// Failed writes land here, and store files another program left damaged; the reading page
// puts up its own reporters once it runs.
export const trouble = { report: (error) => console.error(error), damaged: (error) => console.error(error) };

let queue = Promise.resolve();
function enqueue(step) {
  const run = () => step().then(null, (error) => trouble.report(error));
  queue = queue.then(run, run);
}

// Each store file's kind, by name: `fits` checks its parsed content, `text` gives the
// reader's own version, `merge(base, theirs)` takes another program's version into memory.
const kinds = new Map();
export function keepFile(name, kind) {
  kinds.set(name, kind);
}

// What each store file held when the reader last read or wrote it (null: no file): the
// base the reader's own version and a version another program wrote are merged from.
const base = new Map();
// Files found damaged on disk: never written over, read again at their next change.
const damaged = new Set();

// The file's text is taken when its write starts, after the frame, so a write queued
// before a merge carries the merged-in changes too.
export function queueWrite(name) {
  enqueue(() => writeStored(name));
}

async function writeStored(name) {
  if (damaged.has(name)) return takeIn(name, await host.read(name));
  await afterPaint();
  const text = kinds.get(name).text();
  const answer = await host.write(name, text);
  if (answer?.outside === undefined) base.set(name, text);
  else await takeIn(name, answer.outside);
}

// The version another program left on disk, merged with the reader's own over the base;
// the result is written back unless it is that version already. A file removed or emptied
// from outside gets the reader's own version again.
async function takeIn(name, theirs) {
  const kind = kinds.get(name);
  damaged.delete(name); // sound again, or found damaged once more below
  if (theirs !== base.get(name)) {
    let value;
    try {
      value = theirs ? parseStored(name, theirs, kind.fits) : undefined;
    } catch (error) {
      damaged.add(name);
      trouble.damaged(error);
      return;
    }
    const was = base.get(name);
    if (value !== undefined) kind.merge(was ? JSON.parse(was) : undefined, value);
    base.set(name, theirs);
    changedFile(name, true);
  }
  if (kind.text() !== theirs) await writeStored(name);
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

// Reads the named files one after another, in the queue, so that a change from outside
// that arrives meanwhile is merged after it. `take` gets their contents (undefined for a
// missing or empty file) only when all could be read, and each then counts as read.
// Resolves with what `take` gives.
export function loadFiles(names, take) {
  const loaded = queue.then(async () => {
    const stored = [];
    const values = [];
    for (const name of names) {
      const text = await host.read(name);
      stored.push(text);
      values.push(text ? parseStored(name, text, kinds.get(name).fits) : undefined);
    }
    const taken = take(values);
    base.clear();
    damaged.clear();
    names.forEach((name, i) => base.set(name, stored[i]));
    for (const name of names) changedFile(name);
    return taken;
  });
  queue = loaded.then(() => {}, () => {});
  return loaded;
}

host.onFileChanged((name) => {
  if (kinds.has(name)) enqueue(async () => takeIn(name, await host.read(name)));
});
host.onClosing(drain);
