// Everything the reader makes, kept in the reader folder: the settings, the notes and the
// studies (each in a file of its own), the Bibles the reader added, and the files passed to
// someone else. The one entry the page imports the store from.
export { store, trouble, drain } from './store-files.js';
export { settings } from './settings.js';
export { notes } from './notes.js';
export { studies } from './studies.js';
export { loadStore } from './load.js';
export { addedBibles } from './added-bibles.js';
export { cleanNote, cleanStudy } from './cleaning.js';
export { studyFile, backupFile, openShared, addBackup } from './exchange.js';
