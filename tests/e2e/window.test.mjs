// The real reader under Xvfb and a D-Bus session (run through tests/support/with-desktop).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtemp, writeFile, readFile, mkdir, unlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';
import { version } from '../support/version.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;
let launchFolder;

before(async () => {
  launchFolder = await mkdtemp(path.join(tmpdir(), 'launch-'));
  await writeFile(path.join(launchFolder, 'first.biblestudy'), '{"title":"First"}');
  reader = await startReader(binary, { args: [path.join(launchFolder, 'first.biblestudy')] });
  await reader.waitForPage();
});
after(() => reader?.quit());

test('the window shows the embedded page under its title, with the bridge present', async () => {
  const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velmora Bible Reader$'], { encoding: 'utf8' });
  assert.equal(windows.trim().split('\n').length, 1);
  assert.equal(await reader.get('/title'), 'Genesis 1 · Velmora Bible Reader');
  assert.equal(await reader.get('/url'), 'app://main/index.html');
  const page = await reader.inPage(`const { host } = await import('/js/host.js');
    return { app: host.app, place: document.getElementById('place').textContent,
      theme: document.documentElement.dataset.theme };`);
  assert.deepEqual(page, { app: true, place: 'Genesis 1', theme: 'light' });
  // Word notes need the caret lookup, which WebKit leaves off unless the host turns it on.
  assert.equal(await reader.script('return typeof document.caretPositionFromPoint'), 'function');
});

const inPage = (body) => reader.inPage(`const { host } = await import('/js/host.js'); ${body}`);

test('start reports the standard folder and the launch files, then the page keeps files there', async () => {
  // The page took the start record when it opened; key order is checked in the page, as
  // WebDriver's own answer does not keep it.
  const [first, keys] = await inPage(`const { about } = await import('/js/settings-panel.js');
    return [about, Object.keys(about).slice(4)];`);
  const library = path.join(process.env.XDG_DATA_HOME, 'org.velmora.BibleReader', 'library');
  assert.deepEqual(keys, ['missing', 'opened']); // after the four the page starts its record with
  assert.deepEqual(first, {
    folder: library, standard: true, missing: false, version, updates: false,
    opened: [{ name: 'first.biblestudy', text: '{"title":"First"}' }],
  });
  assert.deepEqual((await inPage('return host.start();')).opened, []);

  const files = await inPage(`
    const never = await host.read('bibles/never-written.json');
    await host.write('notes.json', '[{"id":"ü"}]');
    await host.write('bibles/added-x.json', '{}');
    return { never, notes: await host.read('notes.json'), bibles: await host.bibles(),
      refused: await host.write('Notes.json', 'x').catch((f) => f) };`);
  assert.deepEqual(files, {
    never: null, notes: '[{"id":"ü"}]', bibles: ['bibles/added-x.json'], refused: 'That file name is not allowed.',
  });
  assert.equal(await readFile(path.join(library, 'notes.json'), 'utf8'), '[{"id":"ü"}]');
});

test('a long text, sent ahead of its request, reaches its file exactly as the page wrote it', async () => {
  const library = path.join(process.env.XDG_DATA_HOME, 'org.velmora.BibleReader', 'library');
  const { written, read } = await inPage(`
    const written = JSON.stringify(Array.from({ length: 4000 }, (_, i) => ({ id: 'n' + i, text: 'ü ✓ अ 😀 "so" \\\\ ' + i })));
    await host.write('notes.json', written);
    return { written, read: await host.read('notes.json') };`);
  assert.ok(written.length > 100000);
  assert.equal(read, written);
  assert.equal(await readFile(path.join(library, 'notes.json'), 'utf8'), written);
});

test('every response carries the content security policy; a missing file is a 404', async () => {
  const answers = await reader.inPage(`
    return Promise.all(['/index.html', '/no-such-file.js'].map((p) => fetch(p).then((r) =>
      ({ status: r.status, policy: r.headers.get('content-security-policy'), type: r.headers.get('content-type') }))));`);
  const policy = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";
  assert.deepEqual(answers[0], { status: 200, policy, type: 'text/html; charset=utf-8' });
  assert.equal(answers[1].status, 404);
  assert.equal(answers[1].policy, policy);
});

test('the page cannot reach the network itself', async () => {
  const outcome = await reader.inPage(`return fetch('https://example.com/').then(() => 'reached', () => 'refused');`);
  assert.equal(outcome, 'refused');
});

test('an unknown command is refused with a plain message string', async () => {
  const failure = await reader.inPage(`
    return velmoraHost.invoke('format_disk', {}).then(() => 'answered', (f) => ({ type: typeof f, text: f }));`);
  assert.equal(failure.type, 'string');
  assert.match(failure.text, /format_disk/);
});

test('a second launch hands its study file to the running window and opens none of its own', async () => {
  await reader.inPage(`const { host } = await import('/js/host.js');
    window.sharedFiles = [];
    host.onSharedFile((file) => window.sharedFiles.push({ file, keys: Object.keys(file) }));`);
  const folder = await mkdtemp(path.join(tmpdir(), 'launch-'));
  const text = '{"title":"Grace – ünïcode"}';
  await writeFile(path.join(folder, 'shared.biblestudy'), text);
  await writeFile(path.join(folder, 'ignored.txt'), 'no');
  // Relative names are taken from the later launch's own working folder.
  await promisify(execFile)(binary, ['shared.biblestudy', 'ignored.txt'], { cwd: folder, timeout: 20000 });
  await reader.waitFor('return window.sharedFiles.length', 'the shared file');
  await sleep(300);
  assert.deepEqual(await reader.script('return window.sharedFiles'),
    [{ file: { name: 'shared.biblestudy', text }, keys: ['name', 'text'] }]);
  assert.equal((await reader.get('/window/handles')).length, 1);
});

// The test desktop's default browser and file manager only record the address they are given.
async function recordOpenedAddresses() {
  const opened = path.join(process.env.XDG_CACHE_HOME, 'opened-address');
  await mkdir(path.join(process.env.XDG_DATA_HOME, 'applications'), { recursive: true });
  await writeFile(path.join(process.env.XDG_DATA_HOME, 'applications', 'record-address.desktop'),
    `[Desktop Entry]\nType=Application\nName=Record\nExec=sh -c 'echo "$1" >> ${opened}' sh %u\n` +
    'MimeType=x-scheme-handler/https;inode/directory;\n');
  await writeFile(path.join(process.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=record-address.desktop\ninode/directory=record-address.desktop\n');
  return async () => {
    for (let tries = 0; tries < 100; tries += 1) {
      const address = await readFile(opened, 'utf8').catch(() => '');
      if (address) return unlink(opened).then(() => address.trimEnd());
      await sleep(100);
    }
    return '';
  };
}

// A link on top of the page, for the reader's pointer to click.
const addLink = (href, target) => reader.script(`
  const link = document.createElement('a');
  Object.assign(link, { id: 'test-link', href: arguments[0].href, target: arguments[0].target, textContent: 'outside' });
  link.style.cssText = 'position: fixed; top: 40px; left: 40px; z-index: 10000; font-size: 30px; background: white';
  document.getElementById('test-link')?.remove();
  document.body.append(link);`, { href, target });

test('a link to a new window opens in the system browser and the page stays', async () => {
  const openedAddress = await recordOpenedAddresses();
  await addLink('https://example.org/read?book=JHN', '_blank');
  await reader.click('#test-link');
  assert.equal(await openedAddress(), 'https://example.org/read?book=JHN');
  assert.equal(await reader.get('/url'), 'app://main/index.html');
  assert.equal((await reader.get('/window/handles')).length, 1);
});

test('navigations a script makes open nothing; a clicked link still does', async () => {
  const openedAddress = await recordOpenedAddresses();
  await addLink('https://example.org/script?notes=1', '_blank');
  await reader.script(`
    const leak = 'https://example.org/leak?notes=n1';
    document.getElementById('test-link').click();
    window.open(leak + '&by=open');
    const form = Object.assign(document.createElement('form'), { action: 'https://example.org/form', method: 'get' });
    document.body.append(form);
    form.submit();
    document.head.append(Object.assign(document.createElement('meta'), { httpEquiv: 'refresh', content: '0;url=' + leak }));
    setTimeout(() => { location.href = leak + '&by=location'; }, 50);`);
  await sleep(500);  // lets the refresh and the timer run
  await addLink('https://example.org/clicked', '');
  await reader.click('#test-link');
  // Had a script's address gone out, it would have been recorded before this one.
  assert.equal(await openedAddress(), 'https://example.org/clicked');
  assert.equal(await reader.get('/url'), 'app://main/index.html');
});

test('the reader folder opens in the file manager', async () => {
  const openedAddress = await recordOpenedAddresses();
  assert.equal(await inPage('return host.openFolder();'), null);
  const library = path.join(process.env.XDG_DATA_HOME, 'org.velmora.BibleReader', 'library');
  assert.equal(await openedAddress(), library);
});
