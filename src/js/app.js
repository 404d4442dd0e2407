// The reading page's wiring: what the panels reach of it, the presses each control takes and
// the drawing again after each change; then it starts. Tests and benchmarks drive the page
// through the moves it exports.
import { host } from './host.js';
import { ui } from './ui.js';
import { library } from './library.js';
import { settings } from './store.js';
import { openNotes, studyTexts } from './notes-panel.js';
import { openStudies } from './studies-panel.js';
import { at, bookName, label, missing, ownWords, passage, placeLabel, shownIds } from './places.js';
import { followSystemLook, go, refresh, render } from './reading-page.js';
import { drawKeepingTools, focusOpenVerse, openTools } from './verse-tools.js';
import { takeVersePresses } from './verse-presses.js';
import { takeNotePresses } from './note-popup.js';
import { rebuildOnChange, rebuildOpenPanel, showPanel } from './panel-frame.js';
import { takeBarPresses } from './bar.js';
import { onKey, onMouseButton, stepOutsideDialogs } from './keys.js';
import { followCaretBrowsing } from './caret-browsing.js';
import { visit } from './history.js';
import { drawingItself, followChanges } from './changes.js';
import { begin } from './start.js';

export { go, refresh, render, openTools, showPanel };

Object.assign(ui, {
  at,
  shownBibles: shownIds,
  label,
  placeLabel,
  ownWords,
  missing,
  bookName,
  passage,
  go: visit, // a panel's hit, note or passage, or a cross reference, is a step in the history
  focusOpenVerse,
  refresh,
  showPanel,
  rebuildOnChange,
  openNotes,
  openStudies,
  studyTexts,
  bible: (id = settings.main) => library.get(id),
  look: (id = settings.main) => library.look(id),
  bibles: () => [...library.bibles.values()],
});

// Wires every control of the page to what it does.
function takePresses() {
  takeBarPresses();
  takeVersePresses();
  takeNotePresses();
  for (const dialog of document.querySelectorAll('dialog')) {
    dialog.addEventListener('click', (event) => { if (event.target === dialog) dialog.close(); });
  }
  document.addEventListener('keydown', onKey);
  for (const type of ['mouseup', 'auxclick']) document.addEventListener(type, onMouseButton);
  host.onHistoryStep(stepOutsideDialogs);
  followCaretBrowsing();
  followSystemLook();
}

// A change another program made (merged in from the reader folder) also redraws the open
// studies, and leaves the verse tools open and what the reader types in them as they are.
function redraw({ what, outside }) {
  if (what === 'studies' && !outside) return;
  if (!outside) drawingItself(refresh); // what refresh itself corrects needs no second drawing
  else if (what !== 'studies') drawKeepingTools(() => drawingItself(refresh));
  rebuildOpenPanel();
}

begin(() => {
  followChanges(redraw);
  takePresses();
});
