// The reader's studies and their answers, kept together in studies.json.
import { changed, keepFile, queueWrite } from './store-files.js';
import { studiesShape } from './stored-shapes.js';
import { mergeStudies } from './merge.js';
import { deleted, onDeletions, recordDeletion } from './deletions.js';
import { newId, now } from './record-stamps.js';

export const studies = {
  list: [],
  answers: {},
  get(id) {
    return this.list.find((study) => study.id === id);
  },
  save(study) {
    const { id, updated, ...rest } = structuredClone(study);
    const record = { id: id || newId(), updated: now(), ...rest };
    this.list = [...this.list.filter((kept) => kept.id !== record.id), record];
    // A step removed in the editor may have been the one to continue at.
    const answer = this.answer(record.id);
    if (answer.at >= record.steps.length) {
      this.answers = { ...this.answers, [record.id]: stamped(answer, { at: Math.max(record.steps.length - 1, 0) }) };
    }
    this.write();
    return record;
  },
  remove(id) {
    this.list = this.list.filter((study) => study.id !== id);
    delete this.answers[id];
    recordDeletion('studies', id);
    this.write();
  },
  // Ids such as "constructor" are the names of every object's own members, so answers are
  // only ever looked up and set as own members.
  answer(id) {
    return (Object.hasOwn(this.answers, id) && this.answers[id]) || { at: 0, steps: {} };
  },
  saveAnswer(id, change) {
    this.answers = { ...this.answers, [id]: stamped(this.answer(id), change) };
    this.write();
  },
  write() {
    queueWrite('studies.json');
    changed('studies');
  },
};

const untimed = ({ updated, ...entry }) => entry;

// An answer record with `change` laid over it, and the time of the change on what it changed:
// on a step's entry, and on the record for its place to go on at, so that copies of the
// answer made on two computers merge step by step.
function stamped(answer, change) {
  const time = now();
  const next = { ...answer, ...change };
  if (next.at !== answer.at) next.updated = time;
  if (change.steps) {
    const unchanged = (entry, was) => was && JSON.stringify(untimed(entry)) === JSON.stringify(untimed(was));
    next.steps = Object.fromEntries(Object.entries(change.steps).map(([step, entry]) =>
      [step, unchanged(entry, answer.steps[step]) ? answer.steps[step] : { ...untimed(entry), updated: time }]));
  }
  return next;
}

const held = () => ({ list: studies.list, answers: studies.answers });
const sameHeld = (copy) => copy.list.length === studies.list.length && copy.list.every((study, i) => study === studies.list[i]) &&
  JSON.stringify(copy.answers) === JSON.stringify(studies.answers);

function take(copy) {
  if (sameHeld(copy)) return false;
  Object.assign(studies, copy);
  return true;
}

keepFile('studies.json', {
  fits: studiesShape,
  text: () => JSON.stringify(held()),
  merge: (copy) => take(mergeStudies(held(), copy, deleted.studies)),
});

onDeletions(() => {
  if (!take(mergeStudies(held(), { list: [], answers: {} }, deleted.studies))) return;
  queueWrite('studies.json');
  changed('studies', true);
});
