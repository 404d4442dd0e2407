// How panels reach the reading page; the reading page fills it at start.
export const ui = {};
