// Runs searches in the background worker, which keeps its own copies of the Bibles. A search
// cannot be interrupted inside the worker, so replacing or timing one out ends the worker.
import { library, builtInIds } from './library.js';

const LIMIT = 8000; // ms a search may run before its worker is ended

let worker = null;
let sent = new Set(); // Bible ids the worker holds
let count = 0;
let running = null; // { id, resolve, reject, timer }

function stop() {
  worker?.terminate();
  worker = null;
  sent = new Set();
}

// Ends the running search and hands it to `outcome`; by default its caller hears nothing.
function settle(outcome = (search) => search.resolve()) {
  const search = running;
  if (!search) return;
  running = null;
  clearTimeout(search.timer);
  outcome(search);
}

const fail = (message) => settle((search) => search.reject(new Error(message)));

function start() {
  const started = new Worker(new URL('./search-worker.js', import.meta.url), { type: 'module' });
  started.onmessage = ({ data }) => {
    if (data.id !== running?.id) return;
    if ('problem' in data) fail(data.problem);
    else settle((search) => search.resolve(data.result));
  };
  started.onerror = () => {
    stop();
    fail('The search could not start. Close the reader and open it again.');
  };
  return started;
}

// An added Bible's file for the worker; one still being read is promised first, so that a
// search sent meanwhile waits for it there.
function send(to, id, file) {
  if (file instanceof Blob) {
    to.postMessage({ load: id, file });
    return;
  }
  to.postMessage({ load: id, later: true });
  file.then((blob) => to.postMessage({ load: id, file: blob }), () => to.postMessage({ load: id, failed: true }));
}

// One search in the worker: resolves with its result, with nothing when a newer search
// replaced it, and fails with a message for the reader, also when it runs past `limit` ms.
export function find(request, { ids = [], items, page, limit = LIMIT } = {}) {
  if (running) {
    settle();
    stop();
  }
  worker ??= start();
  for (const id of ids) {
    if (sent.has(id) || !library.bibles.has(id)) continue;
    // The worker fetches a built-in Bible and reads an added one's file itself, off the page's thread.
    if (builtInIds.includes(id)) worker.postMessage({ load: id });
    else send(worker, id, library.file(id));
    sent.add(id);
  }
  count += 1;
  const id = count;
  return new Promise((resolve, reject) => {
    worker.postMessage({ id, request, page, ids, items });
    const timer = setTimeout(() => {
      stop();
      fail('That pattern takes too long. Make it shorter or more exact.');
    }, limit);
    running = { id, resolve, reject, timer };
  });
}

// Drops the worker's copies after a Bible left the library or was replaced.
export function forget() {
  settle();
  stop();
}
library.addEventListener('change', (event) => {
  if (event.detail.dropped) forget();
});
