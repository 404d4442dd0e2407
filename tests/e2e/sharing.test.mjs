// Studies and backups passed between readers, and readable copies, in the real window.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtemp, writeFile, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { startReader } from '../support/webdriver.mjs';
import { launchBrowser } from '../support/browser.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
let reader;
after(() => reader?.quit());

// A reader on a reader folder of its own, started with `args`.
async function start(args = []) {
  const data = await mkdtemp(path.join(tmpdir(), 'reader-data-'));
  reader = await startReader(binary, { args, env: { ...process.env, XDG_DATA_HOME: data } });
  await reader.waitForPage();
}
const click = (id) => reader.script(`document.getElementById(arguments[0]).click();`, id);
const panelTitle = () => reader.script('return document.getElementById("panel-title").textContent');

const visibleWindows = () => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.*'], { encoding: 'utf8' }).trim().split('\n');
  } catch {
    return [];
  }
};

// Presses a page button that opens the save dialog and saves to `target` through it.
async function saveThrough(id, target) {
  const before = new Set(visibleWindows());
  await reader.script(`setTimeout(() => document.getElementById(arguments[0]).click(), 0);`, id);
  let dialog;
  for (let tries = 0; !dialog && tries < 100; tries += 1) {
    dialog = visibleWindows().find((window) => !before.has(window));
    if (!dialog) await sleep(100);
  }
  assert.ok(dialog, 'the save dialog opened');
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'ctrl+a', 'type', target]);
  execFileSync('xdotool', ['key', 'Return']);
  await reader.waitFor('return document.getElementById("say").textContent === "Saved."', 'the save');
}

test('a study file opened with a second launch is offered, and once added its first step shows its verses', async () => {
  await start();
  const folder = await mkdtemp(path.join(tmpdir(), 'shared-'));
  await writeFile(path.join(folder, 'vision.biblestudy'), JSON.stringify({
    type: 'bible-study', format: 1,
    study: { id: 'shared-vision', title: 'The vision', by: 'Ann', about: '', steps: [{ title: 'The answer', passages: [{ book: 'DAN', chapter: 8, from: '14', to: '14' }], text: '', question: 'How long?' }] },
  }));
  await promisify(execFile)(binary, ['vision.biblestudy'], { cwd: folder, timeout: 20000 });
  await reader.waitFor('return document.getElementById("panel-title").textContent === "Add this study?"', 'the offer');
  assert.equal(await reader.script('return document.getElementById("cta-study-add").textContent'), 'Add this study');
  await click('cta-study-add');
  assert.equal(await panelTitle(), 'Bible study');
  await click('cta-study-start');
  assert.equal(await panelTitle(), 'Step 1 of 1');
  const nya = JSON.parse(await readFile('src/bibles/nya.json', 'utf8'));
  const verse = nya.books.find((book) => book.code === 'DAN').chapters[7][13];
  assert.equal(await reader.script('return document.querySelector("#panel-body .passage").textContent'), `14${verse.t.replaceAll('*', '')} `);
  assert.equal(await reader.script('return document.getElementById("place").textContent'), 'Danieli 8');
  await reader.quit();
});

test('a backup saved through the save dialog brings everything into a fresh reader folder', async () => {
  await start();
  await reader.inPage(`const { notes, studies } = await import('/js/store.js');
    notes.save({ book: 'JHN', chapter: 3, from: '16', to: '16' }, { color: 'yellow' });
    notes.save({}, { title: 'Prayer', text: 'for the family' });
    studies.save({ title: 'Ruth', by: '', about: '', steps: [{ title: 'Naomi', passages: [], text: '', question: '' }] });`);
  await click('cta-bar-notes');
  const target = path.join(await mkdtemp(path.join(tmpdir(), 'backup-')), 'mine.biblebackup');
  await saveThrough('cta-notes-backup', target);
  const saved = JSON.parse(await readFile(target, 'utf8'));
  assert.deepEqual([saved.type, saved.notes.length, saved.studies.list.map((study) => study.title).sort()],
    ['bible-notes-backup', 2, ['Ruth', 'The cleansing of the sanctuary']]);
  await reader.quit();

  await start([target]);
  await reader.waitFor('return document.querySelector("#panel-body .message")', 'the backup message');
  // The fresh folder has its own sample study, changed later than the one in the backup.
  assert.equal(await reader.script('return document.querySelector("#panel-body .message").textContent'),
    '2 notes and 1 studies were added or updated.');
  assert.equal(await reader.script('return document.querySelectorAll("#panel-body .note-entry").length'), 2);
  const stored = JSON.parse(await reader.inPage(`const { host } = await import('/js/host.js');
    await new Promise((resolve) => setTimeout(resolve, 200));
    return host.read('studies.json');`));
  assert.deepEqual(stored.list.map((study) => study.title).sort(), ['Ruth', 'The cleansing of the sanctuary']);
  await reader.quit();
});

test('a readable copy opens in a web browser with its own style and none of the page\'s', async () => {
  await start();
  await click('cta-bar-studies');
  await click('cta-studies-study-sample-sanctuary-2300');
  const target = path.join(await mkdtemp(path.join(tmpdir(), 'copy-')), 'study.html');
  await saveThrough('cta-study-readable', target);
  await reader.quit();

  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(target).href);
    const look = await page.evaluate(() => ({
      title: document.title,
      sheets: document.styleSheets.length,
      links: document.querySelectorAll('link, script').length,
      font: getComputedStyle(document.body).fontFamily,
      width: getComputedStyle(document.body).maxWidth,
      quote: getComputedStyle(document.querySelector('blockquote')).borderLeft,
      lines: document.querySelectorAll('.lines').length,
      lineRule: getComputedStyle(document.querySelector('.lines')).borderBottom,
      headings: [...document.querySelectorAll('h1, h2')].slice(0, 2).map((h) => h.textContent),
    }));
    assert.deepEqual(look, {
      title: 'The cleansing of the sanctuary', sheets: 1, links: 0, font: 'Georgia, serif', width: '672px',
      quote: '3px solid rgb(187, 187, 187)', lines: 6, lineRule: '1px solid rgb(187, 187, 187)',
      headings: ['The cleansing of the sanctuary', '1. The vision and the question'],
    });
  } finally {
    await browser.close();
  }
});
