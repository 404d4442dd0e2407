// The page frame in the browser preview: the early look and the helpers of js/dom.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser } from '../support/browser.mjs';

const session = servedBrowser();

async function openPage({ scheme = 'light', settings, clock = false } = {}) {
  const page = await session.browser.newPage({ colorScheme: scheme });
  if (clock) await page.clock.install();
  if (settings !== undefined) {
    await page.addInitScript((saved) => { if (!sessionStorage.seeded) { localStorage.setItem('settings', saved); sessionStorage.seeded = 1; } }, settings);
  }
  await page.goto(session.server.url);
  return page;
}

const look = (page) => page.evaluate(() => ({
  theme: document.documentElement.dataset.theme,
  font: document.documentElement.dataset.font,
  size: getComputedStyle(document.documentElement).getPropertyValue('--reading-size').trim(),
}));

test('the saved look is applied before the page runs, and a broken entry leaves the defaults', async () => {
  const cases = [
    [{ scheme: 'dark', settings: '{broken' }, { theme: 'dark', font: 'serif', size: '19px' }],
    [{ scheme: 'light', settings: '{broken' }, { theme: 'light', font: 'serif', size: '19px' }],
    [{ scheme: 'dark', settings: '{"theme":"auto","font":"sans","size":24}' }, { theme: 'dark', font: 'sans', size: '24px' }],
    [{ scheme: 'light', settings: '{"theme":"auto"}' }, { theme: 'light', font: 'serif', size: '19px' }],
    [{ scheme: 'dark', settings: '{"theme":"sepia"}' }, { theme: 'sepia', font: 'serif', size: '19px' }],
  ];
  for (const [setup, expected] of cases) {
    const page = await openPage(setup);
    assert.deepEqual(await look(page), expected, JSON.stringify(setup));
    await page.close();
  }
});

test('a message replaces the one shown and hides after 5 s, an error after 10 s', async () => {
  const page = await openPage({ clock: true });
  const shown = () => page.evaluate(() => { const line = document.getElementById('say');
    return line.hidden ? null : { text: line.textContent, error: line.classList.contains('error') }; });
  await page.evaluate(async () => { const { say } = await import('/js/dom.js'); window.say = say; say('Saved <b>now</b>'); });
  await page.clock.runFor(4000);
  await page.evaluate(() => window.say('Copied'));
  await page.clock.runFor(4000);
  assert.deepEqual(await shown(), { text: 'Copied', error: false }); // its own full time, not the first one's
  await page.clock.runFor(1100);
  assert.equal(await shown(), null);
  await page.evaluate(() => window.say('Could not save', true));
  await page.clock.runFor(9500);
  assert.deepEqual(await shown(), { text: 'Could not save', error: true });
  await page.clock.runFor(600);
  assert.equal(await shown(), null);
  await page.close();
});

test('el, button, sure, outside and megabytes', async () => {
  const page = await openPage();
  const seen = await page.evaluate(async () => {
    const { el, fill, button, sure, outside, megabytes, icon } = await import('/js/dom.js');
    const made = el('p', { hidden: false, title: 'a', 'data-x': true, onclick: () => { made.dataset.clicked = 'yes'; } },
      'one', [['<b>two</b>', [el('i', null, 'three')]]], null, false, '', 4);
    made.click();
    const input = el('input', { value: 'typed' });
    let deleted = 0;
    const first = button('cta-x-delete', null, sure(() => { deleted += 1; return 'done'; }), { icon: 'trash-2', class: 'btn icon-only', 'aria-label': 'Delete Ruth' });
    document.body.append(first);
    first.focus();
    first.click();
    // The question is a new button, named with it, that keeps the focus.
    const remove = document.getElementById('cta-x-delete');
    const asked = { text: remove.textContent, sure: remove.dataset.sure, iconOnly: remove.classList.contains('icon-only'), deleted,
      name: remove.getAttribute('aria-label'), isNew: remove !== first, focused: document.activeElement === remove };
    remove.click();
    remove.remove();
    const filled = fill(el('div', null, 'old'), 'a', false, [null, ['b', undefined]], '', 0);
    return {
      html: made.outerHTML, input: input.value, filled: filled.outerHTML,
      asked, deletedAfterSecond: deleted,
      plain: button('cta-a-b', 'Go', null).outerHTML,
      link: outside('https://example.org/', 'Example', 'cta-a-link').outerHTML,
      icon: icon('x').outerHTML,
      sizes: [999950, 12345678, 3000000, 1234500000, 0].map(megabytes),
    };
  });
  assert.equal(seen.html, '<p title="a" data-x="" data-clicked="yes">one&lt;b&gt;two&lt;/b&gt;<i>three</i>4</p>');
  assert.equal(seen.input, 'typed');
  assert.equal(seen.filled, '<div>ab0</div>');
  assert.deepEqual(seen.asked, { text: 'Delete?', sure: 'yes', iconOnly: false, deleted: 0, name: 'Delete Ruth?', isNew: true, focused: true });
  assert.equal(seen.deletedAfterSecond, 1);
  assert.equal(seen.plain, '<button class="btn outlined" type="button" id="cta-a-b">Go</button>');
  assert.equal(seen.link, '<a id="cta-a-link" href="https://example.org/" target="_blank" rel="noopener">Example</a>');
  assert.equal(seen.icon, '<svg class="icon" aria-hidden="true"><use href="icons.svg#x"></use></svg>');
  assert.deepEqual(seen.sizes, ['1 MB', '12.3 MB', '3 MB', '1,234.5 MB', '0 MB']);
  await page.close();
});
