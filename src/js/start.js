// Start-up, run once: loading the notes and the Bibles, the first chapter, and the study and
// backup files the reader opens with the program.
import { host } from './host.js';
import { $, el, say, unsay, errorText, afterPaint } from './dom.js';
import { library, builtInIds } from './library.js';
import { settings, studies, loadStore, trouble } from './store.js';
import { about, folderMissing, checkForUpdate } from './settings-panel.js';
import { openSharedText } from './notes-panel.js';
import { shownIds } from './places.js';
import { refresh } from './reading-page.js';
import { holdClosing } from './closing.js';

const page = $('page');

// The reader's first start comes with a Bible study to try.
async function addSampleStudy() {
  const response = await fetch(new URL('../studies/sample.json', import.meta.url));
  if (!response.ok) throw new Error('Could not open studies/sample.json');
  studies.save(await response.json());
}

// The reading faces start loading while the Bibles do: the first chapter is then drawn
// without waiting for its font.
function loadReadingFaces() {
  const faces = getComputedStyle(document.documentElement).getPropertyValue('--font-reading');
  for (const style of ['', 'italic ']) document.fonts.load(`${style}1em ${faces}`).catch(() => {});
}

// A view in place of the reading page, which never starts: the bar names it, and the bar's
// controls, which need the reading page, cannot be pressed.
function showAlone(view) {
  $('place').textContent = view.querySelector('h1').textContent;
  for (const control of document.querySelectorAll('.bar button, .bar input')) control.disabled = true;
  page.replaceChildren(view);
}

// The first chapter. The Bibles chosen last time may be gone or may not draw: then the
// built-in ones take their place, and the reader is told.
function drawFirst() {
  let replaced = shownIds().some((id) => !library.bibles.has(id));
  try {
    refresh();
  } catch (error) {
    if (builtInIds.includes(settings.main) && builtInIds.includes(settings.second)) throw error;
    console.error(error);
    replaced = true;
    settings.save({ main: builtInIds[0], second: builtInIds[1] });
    refresh();
  }
  if (replaced) say('A Bible you chose could not be opened, so a built-in Bible is shown in its place. You can choose another in Settings.', true);
}

// Study and backup files, chosen with the hidden chooser or opened with the running reader.
async function openFile(input) {
  const [file] = input.files;
  if (!file) return;
  const text = await file.text();
  input.value = '';
  openSharedText(text);
}

function takeSharedFiles() {
  $('shared-file').addEventListener('change', (event) => openFile(event.currentTarget));
  host.onSharedFile((file) => openSharedText(file.text));
}

// Starts the page. `takePresses` wires its controls once the first chapter is drawn: only a page
// that started takes presses, so a failed start writes nothing.
export async function begin(takePresses) {
  holdClosing();
  try {
    loadReadingFaces();
    const start = await host.start();
    Object.assign(about, start);
    if (start.missing) {
      showAlone(folderMissing(() => location.reload()));
      return;
    }
    const stored = loadStore().then((first) => {
      // The KJV's notes, when its chapter shows them, come beside its text, so that it is
      // mostly drawn once; what comes later is drawn again after the first paint.
      if (settings.footnotes && shownIds().includes('kjv')) library.kjvExtra('f').catch(() => {});
      return first;
    });
    const [first] = await Promise.all([stored, library.load()]);
    // The added Bibles are listed before the first chapter only when one of them is shown;
    // otherwise once it is on screen. Only those shown are read whole.
    const addedShown = shownIds().some((id) => !builtInIds.includes(id));
    if (addedShown) await library.loadAdded();
    await Promise.all(shownIds().map((id) => library.open(id)));
    if (first) await addSampleStudy();
    trouble.report = (error) => say(`Your change could not be saved. Check that your folder is still there and the drive is not full. ${errorText(error)}`, true);
    trouble.damaged = (error) => say(errorText(error), true);
    trouble.mended = (error) => unsay(errorText(error));
    trouble.say = (text) => say(text, true);
    drawFirst();
    takePresses();
    takeSharedFiles();
    // Files opened with the reader are shown once the Bibles are listed: the listing draws the
    // open panel again, which would take away what opening one said.
    const listed = addedShown ? Promise.resolve() : afterPaint().then(() => library.loadAdded());
    listed.then(() => { for (const file of start.opened ?? []) openSharedText(file.text); });
    // A quiet look for a newer version; one that fails waits for the next start.
    if (about.updates && settings.updates && navigator.onLine) checkForUpdate().catch(() => {});
  } catch (error) {
    console.error(error);
    page.replaceChildren(el('div', { class: 'sheet plain' },
      el('h1', { class: 'chapter-title' }, 'The reader could not open'),
      el('p', null, errorText(error)),
      el('p', null, 'Close the reader and open it again. If that does not help, install it again. Your notes are kept.')));
  }
}

