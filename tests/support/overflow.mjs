// What runs out of a box sideways: run in the page (Chromium through playwright, WebKit
// through WebDriver), it names every shown element inside the box selected by `selector`
// that reaches past the box's content edges, and says how far the box scrolls sideways.
export function overflowIn(selector) {
  const box = document.querySelector(selector);
  const style = getComputedStyle(box);
  const outer = box.getBoundingClientRect();
  const left = outer.left + box.clientLeft + parseFloat(style.paddingLeft);
  const right = outer.left + box.clientLeft + box.clientWidth - parseFloat(style.paddingRight);
  const name = (e) => [e.tagName.toLowerCase(), e.id && `#${e.id}`, e.getAttribute('class') && `.${e.getAttribute('class').trim().split(/\s+/).join('.')}`]
    .filter(Boolean).join('');
  const past = [...box.querySelectorAll('*')].filter((e) => {
    if (!e.getClientRects().length) return false;
    const r = e.getBoundingClientRect();
    return r.width > 0 && (r.right > right + 0.5 || r.left < left - 0.5);
  }).map((e) => `${name(e)} ${Math.round(e.getBoundingClientRect().left - left)}…${Math.round(e.getBoundingClientRect().right - left)} of ${Math.round(right - left)}`);
  return { scrolls: box.scrollWidth - box.clientWidth, past };
}
