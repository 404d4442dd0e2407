// The settings panel and what the reading page takes from it outside the panel.
import { host } from './host.js';
import { $, el, icon, button, outside, say, sure, errorText } from './dom.js';
import { ui } from './ui.js';
import { library, scriptOfText } from './library.js';
import { settings, loadStore, drain } from './store.js';
import { openBibles } from './bibles-dialog.js';
import { saveBackup } from './notes-panel.js';
import { audioBible } from './audio-bible.js';

// The start-up facts, filled from the host's start record.
export const about = { folder: '', standard: true, version: '', updates: false };

// The update the last check found, for the life of the page.
let found = null;

const SIZES = [15, 17, 19, 21, 24, 28, 32];
const FONTS = [['serif', 'Book'], ['sans', 'Plain']];
const THEMES = [
  ['auto', 'Auto', []],
  ['light', 'Blue', ['#ffffff', '#0f5c73']],
  ['sepia', 'Tan', ['#f8f1e2', '#74441a']],
  ['dark', 'Dark', ['#12191d', '#7fcbe0']],
  ['malawi-light', 'Malawi light', ['#ffffff', '#ce1126', '#1f7330']],
  ['malawi-medium', 'Malawi medium', ['#e0ecdd', '#ce1126', '#1f7330']],
  ['malawi', 'Malawi bold', ['#111411', '#ce1126', '#1f7330']],
];
const FOLDER_MESSAGES = {
  moved: 'Your files were moved.',
  found: 'That folder already had reader files, so they are now in use. Your earlier files were left where they were.',
  same: 'Your files are already there.',
};
// The older translation the audio recording reads.
const RECORDED = 'Buku Lopatulika ndilo Mau a Mulungu';

// The first group of the panel last built, so a rebuild knows whether it is still on show.
let firstGroup = null;

// Builds the panel again; while it is already on show its scroll place is kept, and the
// focus goes back, without scrolling, to the control of that id.
function rebuild(focus) {
  const body = $('panel-body');
  const onShow = firstGroup?.isConnected && $('panel').classList.contains('is-open');
  const top = onShow ? body.scrollTop : 0;
  const groups = [bibleChoices(), reading(), yourBibles(), yourFiles(), updates(), listenGroup(), aboutGroup()];
  ui.showPanel('settings', 'Settings', groups);
  ui.rebuildOnChange(rebuild);
  firstGroup = groups[0];
  body.scrollTop = top;
  if (focus) $(focus)?.focus({ preventScroll: true });
}

export function openSettings() {
  rebuild();
}

// Saves a change, which draws the page and the panel again, and focuses the control `focus`.
function apply(change, focus) {
  settings.save(change);
  $(focus)?.focus({ preventScroll: true });
}

function group(title, id, ...content) {
  const heading = title && `${id ?? title.toLowerCase().replaceAll(' ', '-')}-title`;
  return el('section', { class: 'group', id, 'aria-labelledby': heading },
    title && el('h3', { id: heading }, title), content);
}

function toggle(setting, text, help) {
  const id = `cta-settings-${setting}`;
  return el('label', { class: 'switch' },
    el('span', null, text, el('span', { class: 'quiet', id: `${id}-help` }, help)),
    el('input', {
      type: 'checkbox', role: 'switch', id, checked: Boolean(settings[setting]), 'aria-describedby': `${id}-help`,
      onchange: (event) => apply({ [setting]: event.currentTarget.checked }, id),
    }));
}

function bibleSelect(setting, id, text) {
  return el('div', { class: 'field' }, el('label', { for: id }, text),
    // the whole name where the box cuts it
    el('select', { id, title: library.bibles.get(settings[setting])?.name, onchange: (event) => apply({ [setting]: event.currentTarget.value }, id) },
      [...library.bibles.values()].map((bible) => el('option', { value: bible.id, selected: bible.id === settings[setting] }, bible.name))));
}

function bibleChoices() {
  return group(null, null,
    toggle('compare', 'Side by side', 'Show a second Bible next to the first'),
    bibleSelect('main', 'main-bible', 'Main Bible'),
    settings.compare && bibleSelect('second', 'second-bible', 'Second Bible'),
    settings.compare && settings.second === settings.main &&
      el('p', { class: 'message' }, 'Choose two different Bibles to see them side by side.'),
    toggle('notes', 'Study notes', 'Mark verses where the modern Chichewa differs from the King James Version'));
}

// A row of buttons, one for each value of a setting, the current one pressed.
function choices(setting, title, options, cls = 'choices') {
  return el('div', { class: 'field' }, el('span', { class: 'label', id: `label-${setting}` }, title),
    el('div', { class: cls, role: 'group', 'aria-labelledby': `label-${setting}` }, options.map(([value, text, dots = []]) => {
      const id = `cta-settings-${setting}-${value}`;
      return el('button', {
        class: 'btn', type: 'button', id, 'aria-pressed': String(settings[setting] === value),
        onclick: () => apply({ [setting]: value }, id),
      }, dots.length > 0 && el('span', { class: 'dots' }, dots.map((color) => el('span', { class: 'dot', style: `--c: ${color}` }))), text);
    })));
}

// A size that is none of those offered counts as before the smallest.
function textSize() {
  const at = SIZES.indexOf(settings.size);
  const smaller = at > 0 ? SIZES[at - 1] : undefined;
  const larger = SIZES[at + 1];
  // The focus stays on the button pressed, or goes to the other one when this one reaches its end.
  const step = (id, size, end, text, name, other) => button(id, null, () => apply({ size }, size === end ? other : id),
    { icon: name, class: 'btn outlined icon-only', 'aria-label': text, title: text, disabled: size === undefined });
  return el('div', { class: 'field' }, el('span', { class: 'label', id: 'label-size' }, 'Text size'),
    el('div', { class: 'stepper', role: 'group', 'aria-labelledby': 'label-size' },
      step('cta-settings-smaller', smaller, SIZES[0], 'Smaller text', 'minus', 'cta-settings-larger'),
      el('output', { id: 'size-status', role: 'status' }, `${at + 1} of ${SIZES.length}`),
      step('cta-settings-larger', larger, SIZES.at(-1), 'Larger text', 'plus', 'cta-settings-smaller')));
}

function reading() {
  return group('Reading', null,
    textSize(),
    choices('font', 'Lettering', FONTS),
    choices('theme', 'Colors', THEMES, 'choices two-by-two'),
    toggle('footnotes', 'Notes and cross references', 'Show the footnotes and cross references a Bible comes with'),
    ui.shownBibles().length === 1 && toggle('lines', 'One verse per line', 'Start every verse on a new line'));
}

async function removeBible(id, name) {
  try {
    await library.remove(id);
  } catch {
    return; // the Bible stays, and so does the panel
  }
  $('cta-settings-add')?.focus({ preventScroll: true });
  say(`${name} was removed.`);
}

const removeButton = (id, name) => el('button', {
  class: 'btn icon-only', type: 'button', id: `cta-settings-remove-${id}`, 'aria-label': `Remove ${name}`,
  title: 'Remove', onclick: sure(() => removeBible(id, name), 'Remove?'),
}, icon('trash-2'));

// A Bible's name takes the direction and face of its own letters, whatever its text's are.
function bibleEntry(bible) {
  return el('div', { class: 'bible-entry' },
    el('details', null,
      el('summary', null, el('bdi', { 'data-script': scriptOfText(bible.name) || undefined }, bible.name)),
      el('p', { class: 'quiet' }, bible.copyright || 'No copyright details came with this file.'),
      bible.license && el('p', { class: 'quiet' }, bible.license)),
    bible.added && removeButton(bible.id, bible.name));
}

// A stored Bible file that could not be opened, so that the reader can remove it.
function unopenedEntry(file) {
  const name = `${file.id}.json`;
  return el('div', { class: 'bible-entry' },
    el('div', { class: 'unopened' }, el('b', null, name), el('p', { class: 'quiet' }, file.message)),
    removeButton(file.id, name));
}

function yourBibles() {
  return group('Your Bibles', null,
    [...library.bibles.values()].map(bibleEntry),
    library.unopened.map(unopenedEntry),
    button('cta-settings-add', 'Get more Bibles', () => openBibles(), { icon: 'plus' }),
    el('p', { class: 'quiet' }, 'Find a Bible by language or name and download it here. There are free Bibles in more than 1,000 languages.'));
}

// Takes up the files of a folder the host found them in. When they cannot be opened, the
// host goes back to the folder used before, while nothing has been written: the failure is
// passed on, and the page goes on with what it holds.
async function takeUpFound() {
  try {
    await loadStore();
  } catch (error) {
    await host.returnToEarlierFolder();
    throw error;
  }
  await library.loadAdded();
}

// Moves the reader's files by the host's `operation`, once every queued write has landed.
async function moveFolder(operation) {
  let change;
  try {
    await drain();
    change = await operation();
    if (change?.kind === 'found') await takeUpFound();
  } catch (error) {
    say(`The files were not moved. ${errorText(error)}`, true);
    return;
  }
  if (!change) return; // the reader cancelled
  about.folder = change.folder;
  about.standard = change.standard;
  rebuild('cta-folder-move');
  $('folder').scrollIntoView({ block: 'center' });
  say(FOLDER_MESSAGES[change.kind]);
}

function yourFiles() {
  return group('Your files', 'folder',
    el('p', null, 'Your downloaded Bibles, notes and studies are kept in this folder:'),
    el('p', { class: 'path' }, about.folder),
    el('div', { class: 'actions' },
      button('cta-folder-open', 'Open folder', () => host.openFolder().catch((error) => say(errorText(error), true)), { icon: 'folder-open' }),
      button('cta-folder-move', 'Move to another folder', () => moveFolder(() => host.chooseFolder())),
      !about.standard && button('cta-folder-back', 'Move back to the standard folder', () => moveFolder(() => host.useStandardFolder())),
      button('cta-settings-backup', 'Save a backup', saveBackup, { icon: 'download' })));
}

const updateLine = () => [`Version ${found.version} is ready.`, found.notes, 'Your notes and Bibles are kept.'].filter(Boolean).join(' ');

// The update line of the panel on show.
function tell(text) {
  const line = $('update-status');
  line.hidden = false;
  line.textContent = text;
}

export async function checkForUpdate() {
  found = (await host.checkUpdate()) ?? null;
  $('cta-bar-update').hidden = !found;
  return found;
}

export function showUpdate() {
  rebuild();
  $('updates').scrollIntoView({ block: 'start' });
}

async function checkByHand() {
  tell('Checking…');
  let update;
  try {
    update = await checkForUpdate();
  } catch {
    tell('Updates could not be checked. Check your internet connection and try again.');
    return;
  }
  if (!update) {
    tell('You have the newest version.');
    return;
  }
  showUpdate();
  $('cta-update-install').focus({ preventScroll: true });
}

// The host's rejection of an update that fails its signature check begins with this.
const NOT_VERIFIED = 'The update could not be verified, so it was not installed.';

async function install(event) {
  const pressed = event.currentTarget;
  pressed.disabled = true; // one download at a time
  tell('Downloading the update…');
  try {
    await host.installUpdate((done, total) => tell(total ? `Downloading… ${Math.round((done / total) * 100)}%` : 'Downloading…'));
  } catch (error) {
    tell(errorText(error).startsWith(NOT_VERIFIED)
      ? NOT_VERIFIED
      : 'The update could not be installed. Check your internet connection and try again.');
  }
  pressed.disabled = false;
}

function updates() {
  return group('Updates', 'updates',
    el('p', null, `You have version ${about.version}.`),
    el('p', { id: 'update-status', role: 'status', hidden: !found }, found ? updateLine() : ''),
    !about.updates && el('p', { class: 'quiet' }, 'To update, install a newer version over this one. Your notes and Bibles are kept.'),
    about.updates && [
      found
        ? button('cta-update-install', 'Update now', install, { class: 'btn solid' })
        : button('cta-update-check', 'Check for updates', checkByHand),
      toggle('updates', 'Check when the reader opens', 'Uses very little internet data. Nothing is installed until you choose to.'),
    ]);
}

function listenGroup() {
  const { book, chapter } = ui.at();
  return group('Listen in Chichewa', null,
    outside(`${audioBible.address}/audio-bible/1068/${book}.${chapter}.BLP-2018`,
      `Hear ${ui.bookName(book)} ${chapter} on ${audioBible.name}`, 'cta-settings-listen'),
    el('p', { class: 'quiet' }, 'Opens in your web browser and needs the internet. The recording reads ',
      el('i', { lang: 'ny' }, RECORDED), ', so its words differ from the modern Chichewa.'));
}

function aboutGroup() {
  return group('About', null,
    el('p', null, 'There are no accounts, advertising or tracking. Your notes and answers stay on this computer. The reader uses the internet only to download the Bibles you choose and to check for updates.'),
    el('p', null, 'The study notes explain the Chichewa wording in English. A native Chichewa reader has not checked them yet.'));
}

// The view shown in place of the page when the reader folder cannot be found at start.
export function folderMissing(retry) {
  const ask = (operation) => async () => {
    try {
      const change = await operation();
      if (change?.kind === 'found') await takeUpFound();
      if (change) retry();
    } catch (error) {
      say(errorText(error), true);
    }
  };
  return el('div', { class: 'sheet plain' },
    el('h1', { class: 'chapter-title' }, 'Your folder was not found'),
    el('p', null, 'Your Bibles and notes are kept in this folder:'),
    el('p', { class: 'path' }, about.folder),
    el('p', null, 'If it is on a USB stick or another drive, connect it and try again.'),
    el('div', { class: 'actions' },
      button('cta-folder-retry', 'Try again', retry, { class: 'btn solid' }),
      button('cta-folder-choose', 'Choose another folder', ask(() => host.chooseFolder())),
      button('cta-folder-standard', 'Use the standard folder', ask(() => host.useStandardFolder()))));
}
