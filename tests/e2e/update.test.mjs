// Updates in the real window: the page checks the test update server through its host
// object, then installs; a forged package is refused, a verified one reaches the stand-in
// installer and the reader ends.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';
import { startLibrary } from '../support/library-server.mjs';

const binary = path.resolve(process.env.READER_TEST_BINARY ?? 'build/velmora-bible-reader-under-test');
const installer = path.resolve('tests/support/stand-in-installer');
let keys;
let library;
let reader;

const minisign = (...args) => execFileSync('minisign', args, { stdio: 'ignore' });
const base64 = async (file) => (await readFile(file)).toString('base64');

// The Base64 text of the signature file that `key` makes for `file`.
async function sign(file, key) {
  const signature = path.join(keys, 'signature');
  minisign('-S', '-s', path.join(keys, `${key}.key`), '-m', file, '-x', signature, '-t', 'version 0.3.0');
  return base64(signature);
}

async function until(what, check) {
  for (let tries = 0; tries < 200; tries += 1) {
    if (check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const running = () => {
  try {
    execFileSync('pgrep', ['-f', binary]);
    return true;
  } catch {
    return false;
  }
};

// Runs an async function body in the page with its `host`.
const inPage = (body) => reader.inPage(`const { host } = await import('/js/host.js'); ${body}`);

before(async () => {
  keys = await mkdtemp(path.join(tmpdir(), 'update-keys-'));
  for (const key of ['ours', 'other'])
    minisign('-G', '-W', '-p', path.join(keys, `${key}.pub`), '-s', path.join(keys, `${key}.key`));
  library = await startLibrary();
  await mkdir(path.join(library.folder, 'updates'));
  reader = await startReader(binary, {
    env: {
      ...library.env,
      READER_TEST_UPDATES: `${library.address}/updates/latest.json`,
      READER_TEST_UPDATE_KEY: await base64(path.join(keys, 'ours.pub')),
      READER_TEST_INSTALLER: `${installer} ${path.join(keys, 'installed.deb')}`,
    },
  });
  await reader.waitForPage();
});
after(async () => {
  await reader?.quit();
  await library?.stop();
  await rm(keys, { recursive: true, force: true });
});

test('a forged update is refused; a verified one goes to the installer and the reader ends', async () => {
  const updates = path.join(library.folder, 'updates');
  const packageFile = path.join(updates, 'reader.deb');
  const bytes = Buffer.from(Array.from({ length: 200000 }, (_, i) => (i * 7) % 253));
  await writeFile(packageFile, bytes);
  const offer = async (signature) =>
    writeFile(path.join(updates, 'latest.json'), JSON.stringify({
      version: '0.3.0', notes: 'Faster search.',
      platforms: { 'linux-x86_64-deb': { url: `${library.address}/updates/reader.deb`, signature } },
    }));

  await offer(await sign(packageFile, 'other'));
  const forged = await inPage(`const start = await host.start();
    const found = await host.checkUpdate();
    const refused = await host.installUpdate(() => {}).catch((failure) => failure);
    return { updates: start.updates, found, keys: Object.keys(found), refused };`);
  assert.deepEqual(forged, {
    updates: true, found: { version: '0.3.0', notes: 'Faster search.' }, keys: ['version', 'notes'],
    refused: 'The update could not be verified, so it was not installed. The update was signed with another key.',
  });
  assert.ok(running());

  await offer(await sign(packageFile, 'ours'));
  assert.deepEqual(await inPage('return host.checkUpdate();'), { version: '0.3.0', notes: 'Faster search.' });
  await reader.script(`import('/js/host.js').then(({ host }) => host.installUpdate(() => {})); return true;`);
  const installed = path.join(keys, 'installed.deb');
  await until('the installer', () => existsSync(installed));
  assert.ok((await readFile(installed)).equals(bytes));
  await until('the reader to end', () => !running());
});
