// Small helpers every part of the page builds with.

export const $ = (id) => document.getElementById(id);

// Children as the page takes them: lists flattened, and empty values (a `cond && …` that did
// not hold) left out, so "false" or "undefined" never shows as text.
const kept = (children) => children.flat(3).filter((child) => child !== undefined && child !== null && child !== false && child !== '');

// Replaces an element's content; texts are always text.
export function fill(element, ...children) {
  element.replaceChildren(...kept(children));
  return element;
}

// An element with attributes, listeners ("on…") and children; texts are always text.
export function el(tag, props, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(props ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith('on')) element.addEventListener(name.slice(2), value);
    else if (name === 'value' && 'value' in element) element.value = value;
    else element.setAttribute(name, value === true ? '' : value);
  }
  return fill(element, ...children);
}

// Containers whose own attributes decide nothing else: one of them that stays the same keeps
// its element while what changed inside is replaced.
const CONTAINERS = new Set(['DIV', 'P']);
const sameShell = (a, b) => a.nodeName === b.nodeName && CONTAINERS.has(a.nodeName) && a.cloneNode(false).isEqualNode(b.cloneNode(false));

// Makes `element`'s content the same as `fresh`'s, keeping every node that is already the same
// at the start and at the end, so that a change to a few verses lays out and paints only them.
// `adopt(kept, fresh)` may let a node that stays take the fresh one's state in place, and
// answers whether it did.
export function morph(element, fresh, adopt = () => false) {
  const before = [...element.childNodes];
  const after = [...fresh.childNodes];
  let start = 0;
  while (start < before.length && start < after.length && before[start].isEqualNode(after[start])) start += 1;
  let endBefore = before.length;
  let endAfter = after.length;
  while (endBefore > start && endAfter > start && before[endBefore - 1].isEqualNode(after[endAfter - 1])) {
    endBefore -= 1;
    endAfter -= 1;
  }
  // As many nodes changed as came: each is made the same as its fresh one where it can be.
  if (endBefore === endAfter) {
    after.slice(start, endAfter).forEach((now, i) => {
      const kept = before[start + i];
      if (sameShell(kept, now)) morph(kept, now, adopt);
      else if (!adopt(kept, now)) kept.replaceWith(now);
    });
    return;
  }
  const kept = before.slice(start, endBefore);
  const came = after.slice(start, endAfter);
  const at = keptWithin(kept, came);
  if (at < 0) {
    for (const node of kept) node.remove();
    element.insertBefore(fragment(came), before[endBefore] ?? null);
    return;
  }
  // What stays came whole among more (a chapter's first rows, then all of them): the rest is
  // put in around it, and what stays is not laid out again.
  element.insertBefore(fragment(came.slice(0, at)), kept[0]);
  element.insertBefore(fragment(came.slice(at + kept.length)), before[endBefore] ?? null);
}

function fragment(nodes) {
  const made = document.createDocumentFragment();
  made.append(...nodes);
  return made;
}

// Where all of `kept`, in its order, stands within `came`; -1 where it does not.
function keptWithin(kept, came) {
  if (!kept.length || kept.length >= came.length) return -1;
  const at = came.findIndex((node) => node.isEqualNode(kept[0]));
  if (at < 0 || at + kept.length > came.length) return -1;
  return kept.every((node, i) => node.isEqualNode(came[at + i])) ? at : -1;
}

const sameChildren = (a, b) => a.childNodes.length === b.childNodes.length &&
  [...a.childNodes].every((child, i) => child.isEqualNode(b.childNodes[i]));

// Gives `kept` the attributes of `fresh` where the two elements differ in nothing else, and
// answers whether it did.
export function takeAttributes(kept, fresh) {
  if (kept.nodeName !== fresh.nodeName || !kept.attributes || !sameChildren(kept, fresh)) return false;
  for (const { name } of [...kept.attributes]) if (!fresh.hasAttribute(name)) kept.removeAttribute(name);
  for (const { name, value } of fresh.attributes) if (kept.getAttribute(name) !== value) kept.setAttribute(name, value);
  return true;
}

// Resolves once the page has drawn its next frame, so that work left for later never holds
// up a change on screen; at once where nothing is drawn (a hidden page, or no page). Waits
// started together share one frame.
let frame = null;
export function afterPaint() {
  frame ??= new Promise((resolve) => {
    const drawing = globalThis.document?.visibilityState === 'visible';
    const done = () => {
      clearTimeout(fallback);
      resolve();
    };
    const fallback = setTimeout(done, drawing ? 100 : 0); // a frame may never come
    if (drawing) requestAnimationFrame(() => setTimeout(done, 0));
  }).then(() => { frame = null; });
  return frame;
}

const svg = 'http://www.w3.org/2000/svg';

export function icon(name, cls = 'icon') {
  const image = document.createElementNS(svg, 'svg');
  image.setAttribute('class', cls);
  image.setAttribute('aria-hidden', 'true');
  const use = document.createElementNS(svg, 'use');
  use.setAttribute('href', `icons.svg#${name}`);
  image.append(use);
  return image;
}

export function button(id, text, onclick, { icon: iconName, ...props } = {}) {
  return el('button', { class: 'btn outlined', type: 'button', id, onclick, ...props }, iconName && icon(iconName), text);
}

// The host opens links meant for a new window in the system's browser.
export const outside = (href, text, id) => el('a', { id, href, target: '_blank', rel: 'noopener' }, text);

const tenths = new Intl.NumberFormat('en', { maximumFractionDigits: 1 });
export const megabytes = (bytes) => `${tenths.format(bytes / 1e6)} MB`;

// English inside a Bible's text, kept left to right also in a right-to-left Bible.
export const ENGLISH = { lang: 'en', dir: 'ltr' };

// Cut by characters (code points), never through the middle of one.
export const cutCharacters = (text, length) => [...text].slice(0, length).join('');

// The texts that are not empty as sentences: each gets its full stop only when it has none.
export const sentences = (...texts) => texts.filter(Boolean).map((text) => (text.endsWith('.') ? text : `${text}.`)).join(' ');

// What went wrong, as a line to show.
export const errorText = (error) => error?.message || String(error);

// Words for a screen reader to speak once. WebKitGTK tells it of no text that changes in place,
// only of an element that comes into a live region, so each message is a new paragraph there;
// the same words again are spoken again. `urgent` interrupts what is being said (errors).
export function announce(text, urgent = false) {
  fill($(urgent ? 'heard-now' : 'heard'), el('p', null, text));
}

// WebKitGTK tells a screen reader of no change of name either: an element whose name changes
// is put back as a new one, its children moved over, which the screen reader reads afresh; the
// focus stays on it. Listeners on the element itself stay on the old one: `listen` gives them
// to the new one.
export function renamed(element, change, listen = () => {}) {
  const fresh = element.cloneNode(false);
  fresh.append(...element.childNodes);
  change(fresh);
  listen(fresh);
  const focused = document.activeElement === element;
  element.replaceWith(fresh);
  if (focused) fresh.focus({ preventScroll: true });
  return fresh;
}

// Moves the focus to `target` (an element, or the id of one found then) once the page has
// drawn: a screen reader then hears what the change did (a panel "expanded") before where the
// focus went, and finds the new place built. Where the reader moved the focus meanwhile it
// stays, unless that was inside `from`.
export function focusSoon(target, from = null) {
  const left = document.activeElement;
  afterPaint().then(() => {
    const now = document.activeElement;
    const moved = now !== left && now !== document.body && now?.isConnected && !from?.contains(now);
    const element = typeof target === 'string' ? $(target) : target;
    if (!moved && element?.isConnected) element.focus();
  });
}

let hiding;
export function say(text, isError = false) {
  const line = $('say');
  line.textContent = text;
  line.classList.toggle('error', Boolean(isError));
  line.hidden = false;
  announce(text, isError);
  clearTimeout(hiding);
  hiding = setTimeout(() => { line.hidden = true; }, isError ? 10000 : 5000);
}

// Takes `text` off the message line, if it is still there.
export function unsay(text) {
  const line = $('say');
  if (!line.hidden && line.textContent === text) line.hidden = true;
}

// A click handler that asks on the first press and acts on the second. The question takes the
// button's name too ("Remove Ruth Only?" where the button is named "Remove Ruth Only"), and the
// button is put back new, so a screen reader on it speaks the question.
export function sure(action, question = 'Delete?') {
  const ask = (event) => {
    const pressed = event.currentTarget;
    if (pressed.dataset.sure) return action(event);
    const named = pressed.getAttribute('aria-label');
    renamed(pressed, (fresh) => {
      fresh.dataset.sure = 'yes';
      fresh.classList.remove('icon-only');
      fresh.textContent = question;
      fresh.setAttribute('aria-label', named ? `${named}?` : question);
    }, (fresh) => fresh.addEventListener('click', ask));
    return undefined;
  };
  return ask;
}
