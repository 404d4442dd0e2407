// Screenshots of the page in every theme choice at three window widths, for looking at.
//   node tools/screenshots.mjs [folder]     (default: /tmp/reader-shots)
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { serveFolder } from '../tests/support/static-server.mjs';
import { launchBrowser } from '../tests/support/browser.mjs';

const folder = process.argv[2] ?? '/tmp/reader-shots';
const themes = ['auto', 'light', 'sepia', 'dark', 'malawi-light', 'malawi-medium', 'malawi'];
const widths = [1200, 1000, 500];

await mkdir(folder, { recursive: true });
const server = await serveFolder('src');
const browser = await launchBrowser();
for (const width of widths) {
  const page = await browser.newPage({ viewport: { width, height: 820 } });
  for (const theme of themes) {
    await page.goto(server.url);
    await page.evaluate((chosen) => localStorage.setItem('settings', JSON.stringify({ theme: chosen })), theme);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('#page > .sheet') !== null);
    await page.evaluate(() => document.fonts.ready);
    const file = path.join(folder, `${theme}-${width}.png`);
    await page.screenshot({ path: file });
    console.log(file);
  }
  await page.close();
}
await browser.close();
server.close();
