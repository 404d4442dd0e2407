// The store's files in the reader folder, and the one queue their loads, writes and merges
// run in, one at a time. Every change changes memory at once and asks for a write of the
// whole file; a copy of a file that another program wrote (the file itself, changed on
// disk, or a sync tool's conflict copy beside it) is merged in by the rules of its kind, and
// the result written back.
import { host } from './host.js';
import { afterPaint } from './dom.js';
import { parseStored } from './stored-shapes.js';

// Raises "change" after every change, its detail naming what changed: { what: 'settings' },
// { what: 'notes' } or { what: 'studies' }, with `outside` true when another program made
// the change and it was merged in.
export const store = new EventTarget();
export const changed = (what, outside = false) => store.dispatchEvent(new CustomEvent('change', { detail: { what, outside } }));
const changedFile = (name, outside) => changed(name.replace('.json', ''), outside);

// Where the store tells the reader what went wrong; the reading page puts up its own
// reporters once it runs. `report` gets failed writes, `damaged` a store file another
// program left damaged and `mended` that error once the file reads again, `say` a finished
// sentence.
export const trouble = {
  report: (error) => console.error(error),
  damaged: (error) => console.error(error),
  mended: () => {},
  say: (text) => console.warn(text),
};

let queue = Promise.resolve();
let steps = 0; // asked for and not yet ended
function enqueue(step) {
  steps += 1;
  const run = () => step().then(null, (error) => trouble.report(error)).finally(() => { steps -= 1; });
  queue = queue.then(run, run);
}

// Each store file's kind, by name: `fits` checks its parsed content, `text` gives the
// reader's own version, `merge(copy)` takes another copy into memory and answers whether
// that changed anything there.
const kinds = new Map();
export function keepFile(name, kind) {
  kinds.set(name, kind);
}

// What each store file held when the reader last read or wrote it (null: no file).
const seen = new Map();
// Files found damaged on disk, with the error said: never written over, read again at their
// next change.
const damaged = new Map();
// Files with a write asked for and not yet begun: later changes join that write.
const waiting = new Set();

// A refused write is merged and tried again this often before the reader is told.
const MOST_TRIES = 8;
// A file being written by another program may not parse yet: it is read again this often.
const REREADS = 4;
const REREAD_PAUSE = 250;
// How long a write waits after the folder was found held by another program.
const BUSY_PAUSE = 2000;
const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// The file's text is taken when its write begins, after the frame, so the write carries every
// change made until then.
export function queueWrite(name) {
  if (waiting.has(name)) return;
  waiting.add(name);
  enqueue(() => writeStored(name));
}

// Answers true once the reader's own version is on disk.
async function writeStored(name, tries = 0) {
  if (damaged.has(name)) {
    waiting.delete(name);
    return takeIn(name, await host.read(name), tries);
  }
  await afterPaint();
  waiting.delete(name);
  return send(name, kinds.get(name).text(), tries);
}

// Writes `text`, the reader's own version as it is now; answers as writeStored does.
async function send(name, text, tries) {
  const answer = await host.write(name, text);
  if (answer?.busy) {
    // Every write would wait the same, so the queue waits too, and closing waits with it.
    trouble.say('Your changes are not saved yet: another program is holding the reader folder. They are saved as soon as it lets go.');
    await pause(BUSY_PAUSE);
    return writeStored(name, tries);
  }
  if (answer?.outside === undefined) {
    seen.set(name, text);
    return true;
  }
  if (tries + 1 >= MOST_TRIES) {
    seen.set(name, answer.outside);
    trouble.say(`Your changes could not be saved because another program keeps changing ${name}.`);
    return false;
  }
  return takeIn(name, answer.outside, tries + 1);
}

// A file's parsed content, read again a few times while it does not parse (another program
// may be half-way through writing it); undefined for no file.
async function parsedCopy(name, text, fits) {
  for (let rereads = 0; ; rereads += 1) {
    try {
      return { text, value: text ? parseStored(name, text, fits) : undefined };
    } catch (error) {
      if (rereads >= REREADS) throw error;
      await pause(REREAD_PAUSE);
      text = await host.read(name);
    }
  }
}

// The version another program left on disk, merged into memory; the result is written back
// unless it is that version already. A file removed or emptied from outside gets the reader's
// own version again. Answers true once the merged version is on disk.
async function takeIn(name, theirs, tries = 0) {
  const kind = kinds.get(name);
  let copy = { text: theirs };
  if (theirs !== seen.get(name)) {
    try {
      copy = await parsedCopy(name, theirs, kind.fits);
    } catch (error) {
      damaged.set(name, error);
      trouble.damaged(error);
      return false;
    }
    if (copy.value !== undefined && kind.merge(copy.value)) changedFile(name, true);
    seen.set(name, copy.text);
  }
  if (damaged.has(name)) trouble.mended(damaged.get(name));
  damaged.delete(name);
  const text = kind.text();
  return text === copy.text || send(name, text, tries);
}

// A sync tool's conflict copy of a store file: merged in, and removed once what it held is
// safely in the file itself. One that does not parse is left where it is.
async function takeInCopy(copyName) {
  const name = storeFileOf(copyName);
  const text = await host.read(copyName).catch(() => null);
  if (!name || !text) return;
  const kind = kinds.get(name);
  let value;
  try {
    value = parseStored(copyName, text, kind.fits);
  } catch {
    trouble.say(`${copyName}, a copy a sync tool left beside ${name}, is damaged, so it was left as it is.`);
    return;
  }
  if (kind.merge(value)) changedFile(name, true);
  const onDisk = kind.text() === seen.get(name) || await writeStored(name);
  if (onDisk) await host.remove(copyName).catch(() => {});
}

// The store file a conflict copy's name belongs to: "notes.sync-conflict-….json",
// "notes (conflicted copy …).json" and the like belong to notes.json.
function storeFileOf(copyName) {
  const stem = /^([a-z]+)[ .-]/.exec(copyName)?.[1];
  return stem && kinds.has(`${stem}.json`) && copyName !== `${stem}.json` ? `${stem}.json` : null;
}

// Merges every conflict copy in the folder; after a load, and whenever one appears.
async function takeInCopies() {
  for (const copyName of await host.conflicts()) await takeInCopy(copyName);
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

// Whether a write, load or merge is asked for or under way.
export const pending = () => steps > 0;

// Reads the named files one after another, in the queue, so that a change from outside
// that arrives meanwhile is merged after it. `take` gets their contents (undefined for a
// missing or empty file) only when all could be read, and each then counts as read.
// Resolves with what `take` gives; the conflict copies in the folder are merged after it.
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
    seen.clear();
    damaged.clear();
    waiting.clear();
    names.forEach((name, i) => seen.set(name, stored[i]));
    for (const name of names) changedFile(name);
    return taken;
  });
  queue = loaded.then(() => {}, () => {});
  enqueue(takeInCopies);
  return loaded;
}

host.onFileChanged((name) => {
  if (kinds.has(name)) enqueue(async () => { await takeIn(name, await host.read(name)); });
  else if (storeFileOf(name)) enqueue(() => takeInCopy(name));
});
