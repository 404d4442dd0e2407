// Moving the reader folder from the settings panel in the real window, through GTK's folder
// dialog answered with keys typed by xdotool.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, writeFile, access, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
// Application data and folders of this test's own, so the other real-window tests start as they expect.
const root = await mkdtemp(path.join(tmpdir(), 'reader-moves-'));
after(() => rm(root, { recursive: true, force: true }));
const env = { ...process.env, XDG_DATA_HOME: path.join(root, 'data') };
const data = path.join(env.XDG_DATA_HOME, 'org.velmora.BibleReader');
const title = 'Choose where to keep your Bibles, notes and studies';

async function startedReader() {
  const reader = await startReader(binary, { env });
  await reader.waitFor('return document.getElementById("place").textContent !== "Loading"', 'the reading page');
  return reader;
}
const press = (reader, id) => reader.script(`document.getElementById("${id}").click()`);
const said = (reader, text) => reader.waitFor(`return document.getElementById("say").textContent === ${JSON.stringify(text)}`, `"${text}"`);

async function until(check, what) {
  for (let tries = 0; tries < 100; tries += 1) {
    if (await check().catch(() => false)) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Presses "Move to another folder" and types `folder` into GTK's folder dialog.
async function moveTo(reader, folder) {
  await press(reader, 'cta-folder-move');
  const dialog = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', title], { encoding: 'utf8' }).trim();
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'ctrl+l', 'type', folder]);
  // GTK 3 completes the typed folder with a selected "/", which Return would take, choosing
  // the first folder inside instead; Delete drops it.
  await sleep(300);
  execFileSync('xdotool', ['key', 'Delete', 'Return']);
}

test('the files move to a chosen folder, and the next start reads them from there', async () => {
  const usb = path.join(root, 'usb-stick');
  await mkdir(usb, { recursive: true });
  const moved = path.join(usb, 'Bible Reader');
  const standard = path.join(data, 'library');

  let reader = await startedReader();
  try {
    await press(reader, 'cta-bar-settings');
    await reader.waitFor('return document.getElementById("cta-settings-theme-sepia")', 'the settings panel');
    await press(reader, 'cta-settings-theme-sepia');
    await until(async () => JSON.parse(await readFile(path.join(standard, 'settings.json'), 'utf8')).theme === 'sepia', 'the saved theme');

    await moveTo(reader, usb);
    await said(reader, 'Your files were moved.');

    assert.equal(await reader.script('return document.querySelector("#folder .path").textContent'), moved);
    assert.equal(await reader.script('return document.getElementById("cta-folder-back") !== null'), true);
    assert.equal(JSON.parse(await readFile(path.join(moved, 'settings.json'), 'utf8')).theme, 'sepia');
    assert.equal(await readFile(path.join(data, 'folder.txt'), 'utf8'), moved);
    await assert.rejects(access(standard)); // left empty, so tidied away
  } finally {
    await reader.quit();
  }

  // What the next start shows comes from the moved folder.
  const settings = JSON.parse(await readFile(path.join(moved, 'settings.json'), 'utf8'));
  await writeFile(path.join(moved, 'settings.json'), JSON.stringify({ ...settings, at: { book: 'RUT', chapter: 2 } }));
  reader = await startedReader();
  try {
    assert.equal(await reader.script('return document.getElementById("place").textContent'), 'Rute 2');
    await press(reader, 'cta-bar-settings');
    assert.equal(await reader.script('return document.querySelector("#folder .path").textContent'), moved);

    await press(reader, 'cta-folder-back');
    await said(reader, 'Your files were moved.');
    await assert.rejects(access(path.join(data, 'folder.txt')));
    assert.equal(JSON.parse(await readFile(path.join(standard, 'settings.json'), 'utf8')).at.book, 'RUT');
    assert.equal(await reader.script('return document.getElementById("cta-folder-back")'), null);
  } finally {
    await reader.quit();
  }
});

test('a folder that already has reader files is taken as it is, with its settings and Bibles', async () => {
  const other = path.join(root, 'other-computer');
  await mkdir(path.join(other, 'bibles'), { recursive: true });
  await writeFile(path.join(other, 'settings.json'), JSON.stringify({ main: 'kjv', compare: false, at: { book: 'RUT', chapter: 3 } }));
  await writeFile(path.join(other, 'bibles', 'added-ruth.json'), JSON.stringify({
    format: 1, id: 'added-ruth', name: 'Ruth Only', short: 'Ruth', lang: 'en', copyright: '', license: '',
    books: [{ code: 'RUT', name: 'Ruth', chapters: [[{ n: '1', t: 'In the days when the judges ruled.' }]] }],
  }));
  const reader = await startedReader();
  try {
    await press(reader, 'cta-bar-settings');
    await moveTo(reader, other);
    await said(reader, 'That folder already had reader files, so they are now in use. Your earlier files were left where they were.');
    assert.equal(await reader.script('return document.getElementById("place").textContent'), 'Ruth 3');
    assert.deepEqual(await reader.script('return [...document.querySelectorAll(".bible-entry summary")].map((s) => s.textContent)'),
      ['Tsekulani Mawu a Mulungu mu Chichewa Chalero', 'King James Version', 'Ruth Only']);
    assert.equal(await readFile(path.join(data, 'folder.txt'), 'utf8'), other);

    await moveTo(reader, other);
    await said(reader, 'Your files are already there.');
  } finally {
    await reader.quit();
  }
});
