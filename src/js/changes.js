// Hears every change of the store and of the Bibles for the wiring, which draws the chapter and
// the open panel again. A move that draws the chapter itself (with the verse to show) holds
// that off while it saves.
import { store } from './store.js';
import { library } from './library.js';

let drawing = false;

export function drawingItself(change) {
  drawing = true;
  try {
    change();
  } finally {
    drawing = false;
  }
}

// Calls `redraw` with what changed after each change that no move is drawing itself.
export function followChanges(redraw) {
  const heard = (event) => {
    if (!drawing) redraw(event.detail);
  };
  store.addEventListener('change', heard);
  library.addEventListener('change', heard);
}
