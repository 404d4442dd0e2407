// Cleaning what comes from someone else (a study file, a backup, the first version's verse
// marks): every field checked, every text cut to length.
import { BOOK_CODES } from './books.js';
import { isObject } from './bible-check.js';
import { cleanColor } from './colors.js';
import { noteFields } from './stored-shapes.js';
import { newId, now } from './record-stamps.js';

// Cut by UTF-16 units; anything but text is ''.
const cutUnits = (value, length) => (typeof value === 'string' ? value.slice(0, length) : '');
const isId = (value) => typeof value === 'string' && /^[A-Za-z0-9-]{4,64}$/.test(value);
const cleanId = (value) => (isId(value) ? value : newId());
const cleanUpdated = (value) => cutUnits(value, 40) || now();
const asList = (value) => (Array.isArray(value) ? value : []);
const asNumber = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
const verseText = (value) => (value === undefined || value === null ? '' : String(value).slice(0, 8));

function cleanPlace(raw) {
  if (!isObject(raw) || !BOOK_CODES.includes(raw.book)) return null;
  const chapter = typeof raw.chapter === 'number' || typeof raw.chapter === 'string' ? Number(raw.chapter) : NaN;
  if (!(chapter >= 1 && chapter <= 151)) return null;
  const place = { book: raw.book, chapter: Math.trunc(chapter) };
  const from = verseText(raw.from);
  if (/^\d/.test(from)) Object.assign(place, { from, to: verseText(raw.to) || from });
  return place;
}

export function cleanNote(raw) {
  if (!isObject(raw)) return null;
  const note = { id: cleanId(raw.id), updated: cleanUpdated(raw.updated) };
  if (cutUnits(raw.book, Infinity)) {
    const place = cleanPlace(raw);
    if (!place?.from) return null;
    Object.assign(note, place);
    if (isObject(raw.words)) {
      const { bible, start, end, quote } = raw.words;
      note.words = { bible: cutUnits(bible, 80), start: asNumber(start), end: asNumber(end), quote: cutUnits(quote, 20000) };
    }
  }
  const title = cutUnits(raw.title, 200);
  const text = cutUnits(raw.text, 20000);
  const color = cleanColor(raw.color);
  if (title) note.title = title;
  if (text) note.text = text;
  if (color) note.color = color;
  if (raw.saved === true) note.saved = true;
  return noteFields.some((field) => field in note) ? note : null;
}

const noStudy = 'That file does not contain a Bible study.';

export function cleanStudy(raw) {
  if (!isObject(raw) || cutUnits(raw.title, Infinity).trim() === '') throw new Error(noStudy);
  const steps = asList(raw.steps).slice(0, 200).filter(isObject).map((step) => ({
    title: cutUnits(step.title, 200),
    passages: asList(step.passages).slice(0, 40).map(cleanPlace).filter(Boolean),
    text: cutUnits(step.text, 20000),
    question: cutUnits(step.question, 2000),
  }));
  if (!steps.length) throw new Error(noStudy);
  return {
    id: cleanId(raw.id), updated: cleanUpdated(raw.updated), title: cutUnits(raw.title, 200), by: cutUnits(raw.by, 200),
    about: cutUnits(raw.about, 20000), steps,
  };
}

function cleanAnswer(raw) {
  const record = isObject(raw) ? raw : {};
  const steps = Object.entries(isObject(record.steps) ? record.steps : {}).map(([step, entry]) =>
    [step, { text: cutUnits(entry?.text, 20000), done: entry?.done === true }]);
  return { at: asNumber(record.at), steps: Object.fromEntries(steps) };
}

export function cleanBackup(raw) {
  const shared = isObject(raw.studies) ? raw.studies : {};
  const studyOrNothing = (study) => {
    try {
      return [cleanStudy(study)];
    } catch {
      return []; // a broken study is left out; the rest still comes in
    }
  };
  return {
    kind: 'backup',
    notes: asList(raw.notes).map(cleanNote).filter(Boolean),
    colors: asList(raw.colors).map(cleanColor).filter(Boolean),
    studies: asList(shared.list).flatMap(studyOrNothing),
    // Answers are kept under study ids, so a key no study could have is left out.
    answers: Object.fromEntries(Object.entries(isObject(shared.answers) ? shared.answers : {})
      .filter(([id]) => isId(id)).map(([id, answer]) => [id, cleanAnswer(answer)])),
    bibles: asList(raw.bibles).map((bible) => ({ id: cutUnits(bible?.id, 80), name: cutUnits(bible?.name, 200) })),
  };
}
