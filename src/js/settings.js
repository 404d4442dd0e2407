// The reader's settings, kept in settings.json and mirrored in Web Storage, which is read
// before the first paint.
import { changed, keepFile, queueWrite } from './store-files.js';
import { settingsShape } from './stored-shapes.js';
import { isObject } from './bible-check.js';
import { keySorted, mergeSettings } from './merge.js';
import { now } from './record-stamps.js';

const defaults = () => ({
  colors: [], main: 'nya', second: 'kjv', compare: true, notes: true, footnotes: true, updates: true,
  size: 19, font: 'serif', theme: 'auto', lines: false, at: { book: 'GEN', chapter: 1 },
});
const recordKeys = Object.keys(defaults());

export const settings = {};
// When each key was last set, kept in the file under "changed", so that copies of the
// settings made on two computers merge key by key.
let changedAt = {};

// The record's keys first, then any others in text order, then the times; built as text
// because an object would put number-like keys ("7") before all the rest.
function settingsText() {
  const keys = [...recordKeys, ...Object.keys(settings).filter((key) => !recordKeys.includes(key)).sort()];
  const members = keys.flatMap((key) => {
    const value = JSON.stringify(settings[key]);
    return value === undefined ? [] : [`${JSON.stringify(key)}:${value}`];
  });
  if (Object.keys(changedAt).length) members.push(`"changed":${JSON.stringify(keySorted(changedAt))}`);
  return `{${members.join(',')}}`;
}

function mirrorSettings(text) {
  try {
    localStorage.setItem('settings', text); // read before the first paint
  } catch {
    // without Web Storage the next start only paints the default look first
  }
}

Object.defineProperty(settings, 'save', {
  value: (change) => {
    Object.assign(settings, change);
    const time = now();
    for (const [key, value] of Object.entries(change)) if (value !== undefined) changedAt = { ...changedAt, [key]: time };
    mirrorSettings(settingsText());
    queueWrite('settings.json');
    changed('settings');
  },
});

// Stored keys that would replace the record's own operation or its prototype are no settings.
const notSetting = (key) => key === 'save' || key === '__proto__' || key === 'changed';
const isTimes = (value) => isObject(value) && Object.values(value).every((time) => typeof time === 'string');

export function replaceSettings(values = {}) {
  for (const key of Object.keys(settings)) delete settings[key];
  Object.assign(settings, defaults());
  for (const [key, value] of Object.entries(values)) if (!notSetting(key)) settings[key] = value;
  changedAt = isTimes(values.changed) ? { ...values.changed } : {};
}
replaceSettings({});

keepFile('settings.json', {
  fits: settingsShape,
  text: settingsText,
  merge(copy) {
    const before = settingsText();
    replaceSettings(mergeSettings({ ...settings, changed: changedAt }, copy, recordKeys));
    const after = settingsText();
    mirrorSettings(after);
    return after !== before;
  },
});
