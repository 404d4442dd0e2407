// Debian's Chromium, found on PATH, driven headless by playwright-core.
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { serveFolder } from './static-server.mjs';

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

export async function launchBrowser() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Serves `folder` and starts the browser before a test file's tests, and stops both after.
// Hooks of the file itself may run alongside; they wait for `ready`.
export function servedBrowser(folder = 'src') {
  let started;
  const session = { ready: new Promise((resolve) => { started = resolve; }) };
  before(async () => {
    session.server = await serveFolder(folder);
    session.browser = await launchBrowser();
    started();
  });
  after(async () => {
    await session.browser?.close();
    session.server?.close();
  });
  return session;
}
