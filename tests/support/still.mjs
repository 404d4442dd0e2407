// The page at rest: its fonts loaded and no animation or transition running, so that a colour
// or a position read next is the one a reader sees, not one half-way through a 0.2 s rise.
// `untilStill` is the body for inPage (Chromium) and reader.inPage (the real window).
import { inPage } from './in-page.mjs';

export const untilStill = `
  await document.fonts.ready;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const until = Date.now() + 10000;
  // Still once two frames in a row start nothing new: a finished transition may start another.
  for (let quiet = 0; quiet < 2;) {
    const moving = document.getAnimations().filter((animation) => animation.playState === 'running'
      && animation.effect?.getComputedTiming().endTime !== Infinity);
    if (Date.now() > until) throw new Error('the page kept moving: ' + moving.map((a) => a.animationName ?? a.transitionProperty).join(', '));
    await Promise.all(moving.map((animation) => animation.finished.catch(() => {})));
    await frame();
    quiet = moving.length ? 0 : quiet + 1;
  }
  await document.fonts.ready;`;

// Waits until a Playwright page is still.
export const settledPage = (page) => inPage(page, untilStill);
