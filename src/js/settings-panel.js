// The settings panel and what the reading page takes from it outside the panel.
import { host } from './host.js';
import { el, button, say } from './dom.js';

// The start-up facts, filled from the host's start record.
export const about = { folder: '', standard: true, version: '', updates: false };

// The view shown in place of the page when the reader folder cannot be found at start.
export function folderMissing(retry) {
  const ask = (operation) => async () => {
    try {
      if (await operation()) retry();
    } catch (error) {
      say(error?.message || String(error), true);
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
