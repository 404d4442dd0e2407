// Runs searches in the background worker, which keeps its own copies of the Bibles.

// Drops the worker's copies after a Bible left the library or was replaced. No search
// has run in this page yet, so no worker holds a copy.
export function forget() {}
