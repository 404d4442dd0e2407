// Printing a study in the real window through GTK's print dialog, as a reader does it: a real
// pointer on the page and keys in the dialog. WebKit never prints while automation drives the
// view, so this test starts the reader itself, on a reader folder it prepares, and watches
// the screen's pixels and the X windows instead of asking the page.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { gtkOf } from '../support/toolkit.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;
after(() => reader?.kill());

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });
// The first shown window whose name matches, or nothing.
const windowNamed = (name) => {
  try {
    return xdotool('search', '--onlyvisible', '--name', name).trim().split('\n')[0];
  } catch {
    return undefined;
  }
};
const origin = (window) => Object.fromEntries(xdotool('getwindowgeometry', '--shell', window).trim().split('\n')
  .map((line) => line.split('=')).map(([key, value]) => [key, Number(value)]));
// The colour of one screen pixel, as "#RRGGBB".
const pixel = (x, y) => execFileSync('import', ['-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-'],
  { encoding: 'utf8' }).match(/#[0-9A-F]{6}/)[0];

async function until(check, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Clicks a window point, again every two seconds until `shown` holds (the page may still be starting).
async function clickUntil(window, [x, y], shown, what) {
  const { X, Y } = origin(window);
  await until(async () => {
    xdotool('mousemove', X + x, Y + y, 'click', '1');
    return until(shown, what, 2000).catch(() => false);
  }, what);
}

const STUDY = {
  id: 'printed-study', updated: '2025-01-01T00:00:00.000Z', title: 'Grace on paper', by: 'Ann', about: 'A short study to print.',
  steps: [
    { title: 'Loved by God', passages: [{ book: 'JHN', chapter: 3, from: '16', to: '16' }], text: 'Read it slowly.', question: 'What does it say?' },
    { title: 'Born again', passages: [], text: '', question: '' },
  ],
};
const SETTINGS = { colors: [], main: 'nya', second: 'kjv', compare: true, notes: true, updates: false, size: 19,
  font: 'serif', theme: 'light', lines: false, at: { book: 'GEN', chapter: 1 } };

// Window points of the default window (1200 × 820) and the colours that show a view is up.
const STUDIES_BUTTON = [1110, 29];
const PANEL = [[1014, 749], '#F3F6F7'];
const FIRST_STUDY = [933, 278];
const START_BUTTON = [[875, 336], '#0F5C73'];
const PRINT_BUTTON = [1085, 464];
const FIRST_PRINTER = [[300, 91], '#3584E4'];
// GTK 3's printer list selects the row the arrow moves to (where Space would print at once);
// GTK 4's selects it on Space.
const CHOOSE_PRINTER = gtkOf(binary) === 3 ? ['Down'] : ['Down', 'space'];

const shows = (window, [[x, y], colour]) => () => {
  const { X, Y } = origin(window);
  return pixel(X + x, Y + y) === colour;
};

async function openDialog(window) {
  const { X, Y } = origin(window);
  xdotool('mousemove', X + PRINT_BUTTON[0], Y + PRINT_BUTTON[1], 'click', '1');
  const dialog = await until(() => windowNamed('^Print$'), 'the print dialog');
  xdotool('windowfocus', '--sync', dialog);
  return dialog;
}

// Moves down the dialog's printers until "Print to File" is chosen.
const chooseFile = (dialog) => until(() => {
  xdotool('key', ...CHOOSE_PRINTER);
  return shows(dialog, FIRST_PRINTER)();
}, 'Print to File chosen');

test('a study printed through the print dialog to a PDF file holds the study and nothing of the bar, also after a cancelled print', async () => {
  const data = await mkdtemp(path.join(tmpdir(), 'reader-data-'));
  const folder = path.join(data, 'org.velmora.BibleReader', 'library');
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, 'settings.json'), JSON.stringify(SETTINGS));
  await writeFile(path.join(folder, 'studies.json'), JSON.stringify({ list: [STUDY], answers: {} }));
  const out = await mkdtemp(path.join(tmpdir(), 'printed-'));
  reader = spawn(binary, [], { cwd: out, env: { ...process.env, XDG_DATA_HOME: data }, stdio: 'ignore' });

  const window = await until(() => windowNamed('^Velmora Bible Reader$'), 'the window');
  await clickUntil(window, STUDIES_BUTTON, shows(window, PANEL), 'the studies panel');
  await clickUntil(window, FIRST_STUDY, shows(window, START_BUTTON), 'the study');

  // A reader who changes their mind: the dialog goes and the page prints again later.
  xdotool('windowfocus', '--sync', await openDialog(window), 'key', 'Escape'); // the keyboard's own key
  await until(() => !windowNamed('^Print$'), 'the dialog to close');

  const dialog = await openDialog(window);
  await chooseFile(dialog);
  xdotool('key', 'Tab', 'space');
  const chooser = await until(() => windowNamed('^Select a filename$'), 'the file chooser');
  const target = path.join(out, 'study.pdf');
  xdotool('windowfocus', '--sync', chooser, 'key', 'ctrl+a', 'type', target);
  xdotool('key', 'Return');
  await until(() => !windowNamed('^Select a filename$'), 'the file chooser to close');
  xdotool('windowfocus', '--sync', dialog, 'key', 'alt+p');

  const text = await until(async () => {
    if (!(await stat(target).catch(() => null))?.size) return null;
    try {
      return execFileSync('pdftotext', [target, '-'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      return null; // still being written
    }
  }, 'the PDF');
  for (const part of ['Grace on paper', 'By Ann', 'A short study to print.', '1. Loved by God', 'Yohane 3:16',
    'Read it slowly.', 'What does it say?', '2. Born again']) assert.ok(text.includes(part), `the PDF has “${part}”`);
  for (const part of ['Side by side', 'Notes', 'Studies', 'Settings', 'Save to share', 'Genesis', 'Pachiyambi'])
    assert.ok(!text.includes(part), `the PDF has no “${part}”`);

  // Printed again without choosing a file: the file the dialog suggests is named after the study.
  await until(() => !windowNamed('^Print$'), 'the dialog to close');
  const again = await openDialog(window);
  await chooseFile(again);
  xdotool('windowfocus', '--sync', again, 'key', 'alt+p');
  const named = path.join(out, 'Grace on paper.pdf');
  await until(async () => (await stat(named).catch(() => null))?.size > 0, `${named}`);
});
