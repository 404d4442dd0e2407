// The reading page in the browser preview, with helpers to drive it as a reader would.
import assert from 'node:assert/strict';
import { serveFolder } from './static-server.mjs';
import { launchBrowser } from './browser.mjs';
import { inPage as runInPage } from './in-page.mjs';

// Each opened page's uncaught errors since it started, checked by closeChecked.
const errors = new WeakMap();

export async function startPreview() {
  const server = await serveFolder('src');
  const browser = await launchBrowser();
  return {
    // A fresh page (empty IndexedDB and Web Storage) with `settings` saved before it starts,
    // and `files` (reader file names and their texts) stored as they are.
    async open({ settings, files = {}, width = 1200, height = 900 } = {}) {
      const context = await browser.newContext({ viewport: { width, height } });
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
      const page = await context.newPage();
      const stored = settings ? { 'settings.json': JSON.stringify(settings), ...files } : files;
      if (Object.keys(stored).length) {
        await page.goto(`${server.url}js/host.js`); // same origin, so the files can be written first
        await page.evaluate(async (texts) => {
          const { host } = await import('/js/host.js');
          for (const [name, text] of Object.entries(texts)) await host.write(name, text);
        }, stored);
      }
      await page.goto(server.url);
      await page.waitForSelector('#page > .sheet');
      errors.set(page, []);
      page.on('pageerror', (error) => errors.get(page).push(error.message));
      return page;
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// Closes a page that `open` gave and checks that it threw no uncaught error after it started.
export async function closeChecked(page) {
  await page.close();
  assert.deepEqual(errors.get(page), []);
}

// Calls `action(modules)` in the page with the reading page's modules.
export function inPage(page, action, arg) {
  return runInPage(page, `const modules = {
      app: await import('/js/app.js'),
      store: await import('/js/store.js'),
      library: (await import('/js/library.js')).library,
    };
    return (${action})(modules, arg);`, arg);
}
