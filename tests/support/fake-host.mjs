// A stand-in for the reader's bridge, so page modules run in Node against files in memory.
// Import it before any page module: js/host picks its implementation when it loads.
export const files = new Map();
export const calls = [];
export const failing = new Set(); // file names whose next write fails
export const unreadable = new Map(); // file names whose reads fail, with the host's message
export const outlines = new Map(); // file names the host outlines, with the outline it gives
export const writing = { now: 0, most: 0 }; // writes under way at once
// What the page last read or wrote of each store file: as the reader's host does, a write over
// a file changed since is refused, with what is there now.
const remembered = new Map();
const isStoreFile = (name) => !name.startsWith('bibles/');
const listeners = new Map();

// A file's bytes: its text's, or the bytes themselves where a test put a Uint8Array.
const bytesOf = (held) => (held instanceof Uint8Array ? held.slice() : new TextEncoder().encode(held)).buffer;

const answers = {
  // Bytes, as the reader's host answers.
  read_file: ({ name }) => {
    if (unreadable.has(name)) throw unreadable.get(name);
    if (isStoreFile(name)) remembered.set(name, files.get(name));
    return files.has(name) ? bytesOf(files.get(name)) : null;
  },
  write_file: ({ name, text }) => {
    if (failing.delete(name)) throw 'No space left on device (os error 28)';
    if (isStoreFile(name) && remembered.has(name) && remembered.get(name) !== files.get(name)) {
      remembered.set(name, files.get(name));
      return files.has(name) ? bytesOf(files.get(name)) : { outside: null }; // their bytes, as a read's
    }
    files.set(name, text);
    if (isStoreFile(name)) remembered.set(name, text);
    return null;
  },
  remove_file: ({ name }) => {
    if (!files.delete(name)) throw 'No such file or directory (os error 2)';
    return null;
  },
  outline_bible: ({ name }) => outlines.get(name) ?? null,
  list_bibles: () => [...files.keys()].filter((name) => name.startsWith('bibles/')),
  list_conflicts: () => [...files.keys()].filter((name) => /^(settings|notes|studies|deleted)[ .-].*conflict/i.test(name)).sort(),
};

globalThis.velmoraHost = {
  async invoke(command, args) {
    calls.push([command, args]);
    const write = command === 'write_file';
    if (write) writing.most = Math.max(writing.most, ++writing.now);
    try {
      await new Promise((resolve) => setTimeout(resolve, 1)); // answers arrive later, as from the host
      return answers[command](args);
    } finally {
      if (write) writing.now -= 1;
    }
  },
  channel: () => ({}),
  listen: (event, action) => listeners.set(event, action),
};

// Another program changed `name` in the folder: the host tells the page.
export const changedOutside = (name) => listeners.get('file-changed')?.({ payload: { name } });

const storage = new Map();
globalThis.localStorage = {
  getItem: (key) => storage.get(key) ?? null,
  setItem: (key, value) => storage.set(key, String(value)),
  removeItem: (key) => storage.delete(key),
  clear: () => storage.clear(),
};

// Resolves once every write asked for so far has been answered.
export async function settle() {
  const { drain } = await import('../../src/js/store.js');
  await drain();
}

export function reset() {
  files.clear();
  calls.length = 0;
  failing.clear();
  unreadable.clear();
  outlines.clear();
  remembered.clear();
  localStorage.clear();
  writing.most = 0;
}
