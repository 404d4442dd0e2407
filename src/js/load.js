// Loading the reader's own files into memory, at the start and whenever the reader folder
// changes. What Web Storage holds (the settings' mirror, the first version's verse marks)
// stands in for a file not there yet.
import { loadFiles } from './store-files.js';
import { replaceSettings } from './settings.js';
import { notes } from './notes.js';
import { studies } from './studies.js';
import { replaceDeletions } from './deletions.js';
import { settingsShape } from './stored-shapes.js';
import { cleanNote } from './cleaning.js';
import { isObject } from './bible-check.js';

// A Web Storage copy, or nothing when it is absent, does not parse or does not fit.
function fromWebStorage(key, fits = () => true) {
  try {
    const value = JSON.parse(localStorage.getItem(key));
    return value !== null && fits(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

// The first version kept verse marks in Web Storage, keyed like "DAN.8.14".
function carriedOverMarks() {
  const marks = fromWebStorage('marks');
  if (!isObject(marks)) return [];
  return Object.entries(marks).flatMap(([key, mark]) => {
    const [book, chapter, from] = key.split('.');
    const note = cleanNote({ book, chapter: Number(chapter), from, color: mark?.color, saved: mark?.saved, text: mark?.note });
    return note ? [note] : [];
  });
}

// Loads the four files, one after another; nothing changes unless all could be read.
// Resolves with true when there were no studies yet (the first start).
export const loadStore = () => loadFiles(['settings.json', 'notes.json', 'studies.json', 'deleted.json'],
  ([storedSettings, storedNotes, storedStudies, storedDeletions]) => {
    replaceDeletions(storedDeletions);
    replaceSettings(storedSettings ?? fromWebStorage('settings', settingsShape));
    notes.list = storedNotes ?? carriedOverMarks();
    studies.list = storedStudies?.list ?? [];
    studies.answers = storedStudies?.answers ?? {};
    return storedStudies === undefined;
  });
