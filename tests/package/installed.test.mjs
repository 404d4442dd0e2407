// The installed reader as a desktop sees it; tools/test-package installs the package first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = '/usr/bin/velmora-bible-reader';
const entryName = 'org.velmora.BibleReader.desktop';
const run = (command, args, env = {}) =>
  execFileSync(command, args, { encoding: 'utf8', env: { ...process.env, ...env } }).trim();
let reader;
let folder;

before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'installed-'));
  reader = await startReader(binary);
  await reader.waitForPage();
});
after(() => reader?.quit());

test('the window carries the class and icon its desktop entry names', async () => {
  const entry = await readFile(path.join('/usr/share/applications', entryName), 'utf8');
  const key = (name) => entry.match(new RegExp(`^${name}=(.*)$`, 'm'))?.[1];
  const [window] = run('xdotool', ['search', '--onlyvisible', '--name', '^Velmora Bible Reader$']).split('\n');
  assert.equal(run('xdotool', ['search', '--onlyvisible', '--class', `^${key('StartupWMClass')}$`]), window);
  assert.equal(key('Icon'), 'org.velmora.BibleReader');
  // GTK sets the window's pixels only when the theme has the icon it was told to use.
  assert.match(run('xprop', ['-id', window, '_NET_WM_ICON']), /Icon \(16 x 16\)/);
});

test('the desktop tells study and backup files by their names and opens them with the reader', async () => {
  for (const [name, type] of [['x.biblestudy', 'application/x-biblestudy'], ['x.biblebackup', 'application/x-biblebackup']]) {
    const file = path.join(folder, name);
    await writeFile(file, '{}'); // JSON, so only the name tells it from other JSON files
    // As GNOME's desktop would: xdg-mime asks GLib's database there.
    assert.equal(run('xdg-mime', ['query', 'filetype', file], { XDG_CURRENT_DESKTOP: 'GNOME' }), type, name);
    assert.equal(run('xdg-mime', ['query', 'default', type]), entryName, type);
  }
});

test('opening a study file while the reader runs hands it to the running window', async () => {
  await reader.inPage(`const { host } = await import('/js/host.js');
    window.sharedFiles = [];
    host.onSharedFile((file) => window.sharedFiles.push(file));`);
  const text = '{"type":"bible-study","format":1,"study":{"title":"Opened from the desktop"}}';
  const file = path.join(folder, 'From a friend.biblestudy');
  await writeFile(file, text);
  await promisify(execFile)('gio', ['open', file], { timeout: 20000 });
  await reader.waitFor('return window.sharedFiles.length', 'the shared file');
  await sleep(300);
  assert.deepEqual(await reader.script('return window.sharedFiles'), [{ name: 'From a friend.biblestudy', text }]);
  assert.equal((await reader.get('/window/handles')).length, 1);
});

test('the installed reader names the package version and has its manual page', async () => {
  const version = run('dpkg-query', ['-W', '-f=${Version}', 'velmora-bible-reader']);
  assert.equal(run(binary, ['--version']), `velmora-bible-reader ${version}`);
  assert.equal(run('man', ['-w', 'velmora-bible-reader']), '/usr/share/man/man1/velmora-bible-reader.1.gz');
  assert.match(run('man', ['velmora-bible-reader'], { MANWIDTH: '80' }), /--version\s+show the version and end/);
  // Dated by the newest release, not by the day it was built.
  const changelog = await readFile('host/packaging/changelog', 'utf8');
  const released = new Date(changelog.match(/^ -- .*? {2}(.+)$/m)[1]);
  const month = released.toLocaleString('en', { month: 'long', year: 'numeric', timeZone: 'UTC' });
  assert.match(run('sh', ['-c', 'zcat /usr/share/man/man1/velmora-bible-reader.1.gz | grep "^.TH"']), new RegExp(`"${month}"`));
});

test('the metainfo names the reader\'s licence', async () => {
  const metainfo = await readFile('/usr/share/metainfo/org.velmora.BibleReader.metainfo.xml', 'utf8');
  assert.match(metainfo, /<project_license>MIT<\/project_license>/);
  assert.match(await readFile('LICENSE', 'utf8'), /^MIT License\n/);
});
