// What the reader deleted, notes and studies by id with the time, kept in deleted.json so
// that a deletion travels with the folder: a copy of notes.json from before it, brought back
// by a sync tool, does not bring the note back, and a note only missing from a copy is not
// taken for deleted.
import { keepFile, queueWrite } from './store-files.js';
import { deletionsShape } from './stored-shapes.js';
import { mergeDeletions } from './merge.js';
import { now } from './record-stamps.js';

export const deleted = { notes: {}, studies: {} };

// Each kind's way of taking out what merged-in deletions remove.
const pruners = [];
export const onDeletions = (prune) => { pruners.push(prune); };

export function recordDeletion(kind, id) {
  deleted[kind] = { ...deleted[kind], [id]: now() };
  queueWrite('deleted.json');
}

export function replaceDeletions(values) {
  deleted.notes = { ...values?.notes };
  deleted.studies = { ...values?.studies };
}

keepFile('deleted.json', {
  fits: deletionsShape,
  text: () => JSON.stringify(mergeDeletions(deleted, {})),
  // What the reader sees changes only through the notes and studies pruned, which say so.
  merge(copy) {
    replaceDeletions(mergeDeletions(deleted, copy));
    for (const prune of pruners) prune();
    return false;
  },
});
