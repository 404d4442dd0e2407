// Closing the window while changes are still being written (a slow drive, a folder another
// program holds): the window stays open until they are on disk and says so; asked to close
// again meanwhile, it asks whether to close anyway.
import { host } from './host.js';
import { drain, pending } from './store.js';
import { $, el, button, say } from './dom.js';

function askToClose() {
  const dialog = $('closing');
  dialog.replaceChildren(
    el('header', null, el('h2', { id: 'closing-title' }, 'Your changes are not all saved yet')),
    el('div', { class: 'body' },
      el('p', null, 'The reader closes by itself as soon as they are saved. If you close it now, the changes not yet saved are lost.'),
      el('div', { class: 'actions' },
        button('cta-closing-wait', 'Wait', () => dialog.close(), { class: 'btn solid' }),
        button('cta-closing-close', 'Close anyway', () => host.closeNow()))));
  if (!dialog.open) {
    const before = document.activeElement;
    dialog.addEventListener('close', () => before?.focus(), { once: true }); // Wait or Escape
    dialog.showModal();
  }
  $('cta-closing-wait').focus();
}

async function finish() {
  if (pending()) say('Your changes are still being saved. The reader closes as soon as they are.');
  await drain();
}

export const holdClosing = () => host.onClosing({ pending, finish, again: askToClose });
