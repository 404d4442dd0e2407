// The reader's studies and their answers, kept together in studies.json.
import { changed, keepFile, queueWrite } from './store-files.js';
import { studiesShape } from './stored-shapes.js';
import { mergeStudies } from './merge.js';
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
      this.answers = { ...this.answers, [record.id]: { ...answer, at: Math.max(record.steps.length - 1, 0) } };
    }
    this.write();
    return record;
  },
  remove(id) {
    this.list = this.list.filter((study) => study.id !== id);
    delete this.answers[id];
    this.write();
  },
  // Ids such as "constructor" are the names of every object's own members, so answers are
  // only ever looked up and set as own members.
  answer(id) {
    return (Object.hasOwn(this.answers, id) && this.answers[id]) || { at: 0, steps: {} };
  },
  saveAnswer(id, change) {
    this.answers = { ...this.answers, [id]: { ...this.answer(id), ...change } };
    this.write();
  },
  write() {
    queueWrite('studies.json');
    changed('studies');
  },
};

const held = () => ({ list: studies.list, answers: studies.answers });

keepFile('studies.json', {
  fits: studiesShape,
  text: () => JSON.stringify(held()),
  merge(base, theirs) {
    Object.assign(studies, mergeStudies(base, held(), theirs));
  },
});
