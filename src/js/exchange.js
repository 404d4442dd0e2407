// The exchange files: a study passed to someone else, and a backup of everything; their
// opening, and a backup's merging into the store.
import { settings } from './settings.js';
import { notes } from './notes.js';
import { studies } from './studies.js';
import { cleanBackup, cleanStudy } from './cleaning.js';
import { backupAnswer, backupColors, isDeleted, mergeLatestNotes, mergeLatestStudies } from './merge.js';
import { deleted } from './deletions.js';
import { ownColors } from './colors.js';
import { now } from './record-stamps.js';

const exchangeText = (value) => JSON.stringify(value, null, 1);

export const studyFile = (study) => exchangeText({ type: 'bible-study', format: 1, study });

export const backupFile = (bibles) => exchangeText({
  type: 'bible-notes-backup', format: 1, made: now(), notes: notes.list, colors: settings.colors,
  studies: { list: studies.list, answers: studies.answers }, bibles,
});

// Reads a study file or a backup file, cleaned; changes nothing.
export function openShared(text) {
  let raw;
  try {
    raw = JSON.parse(text);
  } catch {
    throw new Error('That file could not be read. Ask for it to be sent again.');
  }
  if (raw?.type === 'bible-study') return { kind: 'study', study: cleanStudy(raw.study) };
  if (raw?.type === 'bible-notes-backup') return cleanBackup(raw);
  throw new Error('That is not a Bible study or a notes backup from this reader.');
}

// A backup's copy of something deleted here since comes back as changed now: a backup is
// opened to bring things back, and the deletion record would otherwise take it away again.
function restored(list, incoming, deletions) {
  const held = new Set(list.map((item) => item.id));
  const time = now();
  return incoming.map((item) => (!held.has(item.id) && isDeleted(item, deletions) ? { ...item, updated: time } : item));
}

// Merges an opened backup into the store, so that the copy changed last wins. Everything
// is worked out before anything changes, so a backup that fails changes nothing.
export function addBackup(backup) {
  const mergedNotes = mergeLatestNotes(notes.list, restored(notes.list, backup.notes, deleted.notes));
  const mergedStudies = mergeLatestStudies(studies.list, restored(studies.list, backup.studies, deleted.studies));
  const answers = { ...studies.answers };
  for (const [id, theirs] of Object.entries(backup.answers)) answers[id] = backupAnswer(studies.answer(id), theirs);
  const own = ownColors(settings.colors);
  const colors = backupColors(own, backup);
  notes.list = mergedNotes.merged;
  studies.list = mergedStudies.merged;
  studies.answers = answers;
  notes.write();
  if (colors.join() !== own.join()) settings.save({ colors });
  studies.write();
  return { notes: mergedNotes.count, studies: mergedStudies.count };
}
