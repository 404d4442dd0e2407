// The page's one way to the host: inside the reader each operation sends a command
// over the bridge; in a plain browser files live in IndexedDB instead.

const bridge = globalThis.velmoraHost;

const inAppOnly = 'This works in the installed reader.';

function onlyInApp() {
  return Promise.reject(new Error(inAppOnly));
}

// A new progress channel for one call, reporting each [done, total] message.
function follow(onProgress) {
  return bridge.channel(([done, total]) => onProgress(done, total));
}

const utf8 = new TextDecoder('utf-8', { fatal: true });
// A file's text. The host hands a store file over as it is; one that is not UTF-8 becomes a
// text no parse takes (a replacement character), so the store finds it damaged, as a file
// that does not parse, and never writes over it.
const textOf = (bytes) => {
  try {
    return utf8.decode(bytes);
  } catch {
    return '\uFFFD';
  }
};

const windows = {
  app: true,
  start: () => bridge.invoke('start'),
  // The file comes as bytes, unescaped; decoding them is the page's one pass before its parse.
  read: (name) => bridge.invoke('read_file', { name }).then((bytes) => (bytes === null ? null : textOf(bytes))),
  // Refused because another program changed the file: { outside: its text, or null when gone }.
  // { busy: true } when another reader kept the folder locked and nothing was written: the
  // change is still the page's to write again.
  write: (name, text) => bridge.invoke('write_file', { name, text })
    .then((answer) => (answer instanceof ArrayBuffer ? { outside: textOf(answer) } : answer)),
  remove: (name) => bridge.invoke('remove_file', { name }),
  bibles: () => bridge.invoke('list_bibles'),
  // An added Bible's header and books without its verses, or null: then it is read whole.
  outline: (name) => bridge.invoke('outline_bible', { name }),
  // The sync tools' conflict copies of the store files, as names, sorted: each may be read
  // and removed, never written.
  conflicts: () => bridge.invoke('list_conflicts'),
  saveCopy: (name, text) => bridge.invoke('save_copy', { name, text }),
  openFolder: () => bridge.invoke('open_folder'),
  chooseFolder: () => bridge.invoke('choose_folder'),
  useStandardFolder: () => bridge.invoke('use_standard_folder'),
  returnToEarlierFolder: () => bridge.invoke('return_to_earlier_folder'),
  downloadBible: (id, onProgress) => bridge.invoke('download_bible', { id, progress: follow(onProgress) }),
  stopDownload: (id) => bridge.invoke('stop_download', { id }),
  checkUpdate: () => bridge.invoke('check_update'),
  installUpdate: (onProgress) => bridge.invoke('install_update', { progress: follow(onProgress) }),
  onSharedFile: (action) => {
    bridge.listen('shared-file', (event) => action(event.payload));
  },
  // The reader asked the window to close. `closing` is
  //   { pending: () => boolean, finish: () => Promise, again: () => void }
  // pending(): true while writes are queued or under way. The host is then told at once that
  //   the page is still saving, and keeps the window open for as long as that takes.
  // finish(): sends them all; once it settles, the window closes.
  // again(): the reader asked to close once more while writes were still pending: the page
  //   asks whether to close anyway (host.closeNow()) or to wait (nothing to do).
  // A plain function is `finish` with nothing ever pending: the window then waits for it a
  // few seconds at most, and closes at once at a second request.
  onClosing: (closing) => {
    const { pending = () => false, finish, again = () => {} } =
      typeof closing === 'function' ? { finish: closing } : closing;
    const close = () => bridge.invoke('may_close');
    let finishing = null;
    bridge.listen('closing', (event) => {
      const saving = pending();
      if (saving) bridge.invoke('still_saving');
      finishing ??= Promise.resolve().then(finish).then(close, close);
      if (saving && event.payload?.again) again();
    });
  },
  // Closes the window now, whatever writes are still pending.
  closeNow: () => bridge.invoke('may_close'),
  // Another program changed a store file in the reader folder, or a sync tool made or
  // changed a conflict copy of one.
  onFileChanged: (action) => {
    bridge.listen('file-changed', (event) => action(event.payload.name));
  },
  // The mouse's back (-1) or forward (1) button was pressed over the page.
  onHistoryStep: (action) => {
    bridge.listen('history-step', (event) => action(event.payload.by));
  },
  // The window moves a caret through the page (while a screen reader runs) or stops: true or false.
  onCaretBrowsing: (action) => {
    bridge.listen('caret-browsing', (event) => action(event.payload.on === true));
  },
};

// Opens "reader-files", runs one request in one transaction and closes the database again.
function run(mode, request) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('reader-files', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('files');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      let transaction;
      let asked;
      try {
        transaction = database.transaction('files', mode);
        asked = request(transaction.objectStore('files'));
      } catch (error) {
        database.close();
        reject(error);
        return;
      }
      transaction.oncomplete = () => {
        database.close();
        resolve(asked.result);
      };
      transaction.onabort = () => {
        database.close();
        reject(transaction.error ?? new Error('The file could not be saved.'));
      };
    };
  });
}

function saveInBrowser(name, text) {
  const address = URL.createObjectURL(new Blob([text]));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.click();
  URL.revokeObjectURL(address);
  return Promise.resolve(true);
}

const browser = {
  app: false,
  start: () =>
    Promise.resolve({
      folder: 'This web browser',
      standard: true,
      missing: false,
      version: 'preview',
      updates: false,
      opened: [],
    }),
  read: (name) => run('readonly', (files) => files.get(name)).then((text) => text ?? null),
  write: (name, text) => run('readwrite', (files) => files.put(text, name)).then(() => null),
  remove: (name) => run('readwrite', (files) => files.delete(name)).then(() => null),
  bibles: () =>
    run('readonly', (files) => files.getAllKeys()).then((keys) => keys.filter((key) => key.startsWith('bibles/'))),
  outline: () => Promise.resolve(null), // the browser's files are read whole
  conflicts: () => Promise.resolve([]), // no sync tool writes the browser's own storage
  saveCopy: saveInBrowser,
  openFolder: onlyInApp,
  chooseFolder: onlyInApp,
  useStandardFolder: onlyInApp,
  returnToEarlierFolder: onlyInApp,
  downloadBible: onlyInApp,
  stopDownload: onlyInApp,
  checkUpdate: () => Promise.resolve(null),
  installUpdate: onlyInApp,
  onSharedFile: () => {},
  onFileChanged: () => {},
  onHistoryStep: () => {}, // a browser reports the buttons to the page itself
  onCaretBrowsing: () => {}, // a browser's own caret browsing is its reader's, not the page's
  onClosing: () => {}, // a browser tab closes without asking the page
  closeNow: () => Promise.resolve(null),
};

export const host = bridge ? windows : browser;
