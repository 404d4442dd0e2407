// The frame the settings, notes and studies show in: showing and closing it, the bar buttons
// that toggle it, the open view built again after a change, and F6 from region to region.
import { $, el, fill, focusSoon, renamed } from './dom.js';

const page = $('page');

const PANEL_BUTTONS = { settings: 'cta-bar-settings', notes: 'cta-bar-notes', studies: 'cta-bar-studies' };
let panelView = null;
let rebuildPanel = null; // how the view on show builds itself again after a change

export const shownPanel = () => panelView;

// The panel is a landmark named by its heading. Where the heading's words change, both are made
// new, so a screen reader hears the new name; a focus the old content held goes to the heading.
export function showPanel(view, title, ...content) {
  panelView = view;
  rebuildPanel = null;
  const hadFocus = $('panel').contains(document.activeElement);
  if ($('panel-title').textContent !== title) {
    $('panel-title').replaceWith(el('h2', { id: 'panel-title', tabindex: '-1' }, title));
    // A new aside has no style to slide from until it is given one.
    renamed($('panel'), () => {}).getBoundingClientRect();
  }
  // Back to the top before the new content comes, so setting it lays out nothing extra.
  $('panel-body').scrollTop = 0;
  fill($('panel-body'), content);
  $('panel').classList.add('is-open');
  $('panel').inert = false;
  for (const [name, id] of Object.entries(PANEL_BUTTONS)) $(id).setAttribute('aria-expanded', String(name === view));
  if (hadFocus && !$('panel').contains(document.activeElement)) focusSoon('panel');
}

// Registers how the view just shown builds itself again when what it shows changes; a view
// that holds the reader's typing registers none.
export function rebuildOnChange(rebuild) {
  rebuildPanel = rebuild;
}

// Builds the open view again after a change; the focus stays on the control of the same id,
// without scrolling.
export function rebuildOpenPanel() {
  if (!panelView || !rebuildPanel) return;
  const focused = $('panel').contains(document.activeElement) ? document.activeElement.id : '';
  rebuildPanel();
  if (focused) $(focused)?.focus({ preventScroll: true });
}

export function closePanel() {
  const target = $(PANEL_BUTTONS[panelView] ?? 'query');
  const focusInside = $('panel').contains(document.activeElement);
  panelView = null;
  $('panel').classList.remove('is-open');
  $('panel').inert = true;
  for (const id of Object.values(PANEL_BUTTONS)) $(id).setAttribute('aria-expanded', 'false');
  if (focusInside) target.focus();
}

// A panel opened from the bar takes the focus; closing it gives the focus back to its button.
export function togglePanel(view, openView) {
  if (panelView === view) {
    closePanel();
    return;
  }
  const from = document.activeElement;
  openView();
  if (!$('panel').contains(document.activeElement)) focusSoon('panel', from.closest('header.bar'));
}

// The first verse the reader sees, where reading goes on; the page itself where none shows.
function verseInView() {
  const top = page.getBoundingClientRect().top;
  return [...page.querySelectorAll('.v')].find((verse) => verse.getBoundingClientRect().bottom > top + 1) ?? page;
}

// F6 moves between the bar, the page and the open panel, as in a browser; on the page, to the
// verse in view, which a screen reader reads in its chapter's named region.
export function nextRegion(by) {
  const regions = [[document.querySelector('header.bar'), $('cta-bar-place')], [page, verseInView()]];
  if (panelView) regions.push([$('panel'), $('panel')]);
  const here = regions.findIndex(([region]) => region.contains(document.activeElement));
  regions[(here + by + regions.length) % regions.length][1].focus();
}
