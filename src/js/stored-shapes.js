// The shapes of what the reader folder holds, and reading a file's text against its shape.
// Only what the page relies on is checked: the kinds of the known fields, and the fields
// every record of its kind has.
import { isObject, isUsable } from './bible-check.js';

const isText = (value) => typeof value === 'string';
const isNumber = (value) => typeof value === 'number';
const isFlag = (value) => typeof value === 'boolean';
const listOf = (fits) => (value) => Array.isArray(value) && value.every(fits);
const valuesOf = (fits) => (value) => isObject(value) && Object.values(value).every(fits);
const record = (fields, required = []) => (value) => isObject(value) && required.every((key) => key in value) &&
  Object.entries(fields).every(([key, fits]) => !(key in value) || fits(value[key]));

// A note with none of these fields left is gone.
export const noteFields = ['text', 'title', 'color', 'saved'];

const placeShape = record({ book: isText, chapter: isNumber, from: isText, to: isText }, ['book', 'chapter']);
const wordsShape = record({ bible: isText, start: isNumber, end: isNumber, quote: isText }, ['start', 'end']);
const noteFieldsShape = record({
  id: isText, updated: isText, book: isText, chapter: isNumber, from: isText, to: isText, words: wordsShape,
  title: isText, text: isText, color: isText, saved: isFlag,
}, ['id', 'updated']);
// A Scripture note names its verses as well as its book.
const noteShape = (value) => noteFieldsShape(value) && (!('book' in value) || ['chapter', 'from', 'to'].every((key) => key in value));
const stepShape = record({ title: isText, passages: listOf(placeShape), text: isText, question: isText });
const studyShape = record({ id: isText, updated: isText, title: isText, by: isText, about: isText, steps: listOf(stepShape) },
  ['id', 'steps']);
const answerShape = record({ at: isNumber, steps: valuesOf(record({ text: isText, done: isFlag })) });
const atShape = record({ book: isText, chapter: (value) => Number.isInteger(value) && value >= 1 }, ['book', 'chapter']);

export const settingsShape = record({ at: atShape });
export const notesShape = listOf(noteShape);
export const studiesShape = record({ list: listOf(studyShape), answers: valuesOf(answerShape) });
export const deletionsShape = record({ notes: valuesOf(isText), studies: valuesOf(isText) });
// A stored Bible package is drawn as it is, so it is checked as closely as when it was added.
export const bibleShape = (value) => isObject(value) && isText(value.id) && isUsable(value);

export function parseStored(name, stored, fits) {
  const damaged = new Error(`${name} is damaged and could not be opened.`);
  let value;
  try {
    value = JSON.parse(stored);
  } catch {
    throw damaged;
  }
  if (!fits(value)) throw damaged;
  return value;
}
