// Highlight colours: seven named ones, painted by the theme, and the reader's own #rrggbb.

export const COLORS = [
  ['yellow', 'Yellow'], ['orange', 'Orange'], ['pink', 'Pink'], ['purple', 'Purple'],
  ['blue', 'Blue'], ['green', 'Green'], ['gray', 'Gray'],
];

const named = new Map(COLORS);
const own = /^#[0-9a-f]{6}$/;

// A colour read from a file, in its clean form, or null.
export function cleanColor(value) {
  if (typeof value !== 'string') return null;
  const color = value.trim().toLowerCase();
  return isColor(color) ? color : null;
}

export const isCustom = (color) => typeof color === 'string' && own.test(color);

// A colour as notes keep it: a known name or #rrggbb. Nothing else is ever painted.
export const isColor = (color) => named.has(color) || isCustom(color);

// A reader's own colour is softened so words on it stay readable in every theme.
export function paintOf(color) {
  if (isCustom(color)) return `color-mix(in srgb, ${color} var(--custom-mix), transparent)`;
  return named.has(color) ? `var(--mark-${color})` : 'transparent';
}

export function nameOf(color) {
  if (named.has(color)) return named.get(color);
  return isCustom(color) ? `Your color ${color}` : '';
}

// The reader's own colours in a list from the settings; anything that is not a list is none.
export const ownColors = (list) => (Array.isArray(list) ? list.filter(isCustom) : []);

// The reader's own colours chosen recently: newest first, at most four, no repeats.
export function remember(list, color) {
  if (!isCustom(color)) return Array.isArray(list) ? list : [];
  return [color, ...ownColors(list).filter((kept) => kept !== color)].slice(0, 4);
}
