// Readers for tests of a shared reader folder: application data of their own, a second
// desktop as on another computer, and what they hold.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

// Application data of its own, so the reader folder holds only what the test puts there.
export async function ownData(env = process.env) {
  const data = await mkdtemp(path.join(tmpdir(), 'shared-folder-'));
  return { env: { ...env, XDG_DATA_HOME: data }, folder: path.join(data, 'org.velmora.BibleReader', 'library'), data };
}

// A second desktop, as on another computer: its own X display and D-Bus session, so a
// second reader there is not handed over to the first.
export async function secondDesktop() {
  const root = await mkdtemp(path.join(tmpdir(), 'second-desktop-'));
  const env = { ...process.env, HOME: path.join(root, 'home'), XDG_RUNTIME_DIR: path.join(root, 'runtime'),
    XDG_CONFIG_HOME: path.join(root, 'config'), XDG_CACHE_HOME: path.join(root, 'cache'), XDG_DATA_HOME: path.join(root, 'data') };
  for (const folder of [env.HOME, env.XDG_CONFIG_HOME, env.XDG_CACHE_HOME]) await mkdir(folder, { recursive: true });
  await mkdir(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  const services = path.join(env.XDG_DATA_HOME, 'dbus-1', 'services');
  await mkdir(services, { recursive: true });
  // No desktop portal, answered at once, as in tests/support/with-desktop.
  await writeFile(path.join(services, 'org.freedesktop.portal.Desktop.service'),
    '[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n');
  const firstLine = (child, stream) => new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    child.on('exit', () => reject(new Error(`${child.spawnfile} ended`)));
  });
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  env.DISPLAY = `:${await firstLine(xvfb, xvfb.stdio[3])}`;
  env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus, bus.stdout);
  return {
    env,
    async close() {
      xvfb.kill();
      bus.kill();
      await rm(root, { recursive: true, force: true });
    },
  };
}

export const notesOnDisk = async (folder) => JSON.parse(await readFile(path.join(folder, 'notes.json'), 'utf8'));

export async function highlight(reader, from, color) {
  await reader.script(`document.querySelector(".v[data-verse='${from}']").click()`);
  await reader.waitFor(`return document.getElementById("cta-verse-${color}") !== null`, 'the verse tools');
  await reader.script(`document.getElementById("cta-verse-${color}").click()`);
}
