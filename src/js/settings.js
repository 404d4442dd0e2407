// The reader's settings, kept in settings.json and mirrored in Web Storage, which is read
// before the first paint.
import { changed, keepFile, queueWrite } from './store-files.js';
import { settingsShape } from './stored-shapes.js';
import { mergeSettings } from './merge.js';

const defaults = () => ({
  colors: [], main: 'nya', second: 'kjv', compare: true, notes: true, updates: true,
  size: 19, font: 'serif', theme: 'auto', lines: false, at: { book: 'GEN', chapter: 1 },
});
const recordKeys = Object.keys(defaults());

export const settings = {};

// The record's keys first, then any others; built as text because an object would put
// number-like keys ("7") before all the rest.
function settingsText() {
  const keys = [...recordKeys, ...Object.keys(settings).filter((key) => !recordKeys.includes(key))];
  const members = keys.flatMap((key) => {
    const value = JSON.stringify(settings[key]);
    return value === undefined ? [] : [`${JSON.stringify(key)}:${value}`];
  });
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
    mirrorSettings(settingsText());
    queueWrite('settings.json');
    changed('settings');
  },
});

// Stored keys that would replace the record's own operation or its prototype are no settings.
const notSetting = (key) => key === 'save' || key === '__proto__';

export function replaceSettings(values = {}) {
  for (const key of Object.keys(settings)) delete settings[key];
  Object.assign(settings, defaults());
  for (const [key, value] of Object.entries(values)) if (!notSetting(key)) settings[key] = value;
}
replaceSettings({});

keepFile('settings.json', {
  fits: settingsShape,
  text: settingsText,
  merge(base, theirs) {
    replaceSettings(mergeSettings(base, { ...settings }, theirs));
    mirrorSettings(settingsText());
  },
});
