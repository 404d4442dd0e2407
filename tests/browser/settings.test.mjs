// The settings panel in the browser preview: every change saved, drawn and shown at once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview, inPage, closeChecked } from '../support/reader-page.mjs';

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

async function openSettings(settings, files) {
  const page = await preview.open({ settings, files });
  await page.click('#cta-bar-settings');
  await page.waitForSelector('#panel.is-open #cta-settings-compare');
  return page;
}

const saved = (page) => inPage(page, (m) => ({ ...m.store.settings }));
const focused = (page) => page.evaluate(() => document.activeElement?.id);

test('the text size steps through the seven sizes and stops at both ends', async () => {
  // saved size, what the stepper shows, the button pressed, the size and status after it, where the focus is
  const cases = [
    [19, '3 of 7', [false, false], 'cta-settings-larger', 21, '4 of 7', 'cta-settings-larger'],
    [15, '1 of 7', [true, false], 'cta-settings-larger', 17, '2 of 7', 'cta-settings-larger'],
    [17, '2 of 7', [false, false], 'cta-settings-smaller', 15, '1 of 7', 'cta-settings-larger'],
    [32, '7 of 7', [false, true], 'cta-settings-smaller', 28, '6 of 7', 'cta-settings-smaller'],
    [28, '6 of 7', [false, false], 'cta-settings-larger', 32, '7 of 7', 'cta-settings-smaller'],
    [20, '0 of 7', [true, false], 'cta-settings-larger', 15, '1 of 7', 'cta-settings-larger'],
  ];
  for (const [size, status, disabled, press, after, statusAfter, focus] of cases) {
    const page = await openSettings({ size, compare: false });
    const stepper = () => page.evaluate(() => [document.getElementById('size-status').textContent,
      [document.getElementById('cta-settings-smaller').disabled, document.getElementById('cta-settings-larger').disabled]]);
    assert.deepEqual(await stepper(), [status, disabled], `size ${size}`);
    await page.click(`#${press}`);
    assert.equal((await stepper())[0], statusAfter, `size ${size}, ${press}`);
    assert.equal((await saved(page)).size, after);
    assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue('--reading-size')), `${after}px`);
    assert.equal(await focused(page), focus, `size ${size}, ${press}`);
    await closeChecked(page);
  }
});

test('side by side asks for two different Bibles, and one verse per line is offered only with one Bible shown', async () => {
  const cases = [
    [{ compare: true, main: 'nya', second: 'nya' }, { second: true, message: true, lines: true, two: false }],
    [{ compare: true, main: 'nya', second: 'kjv' }, { second: true, message: false, lines: false, two: true }],
    [{ compare: false, main: 'kjv', second: 'kjv' }, { second: false, message: false, lines: true, two: false }],
  ];
  for (const [settings, expected] of cases) {
    const page = await openSettings(settings);
    const shown = await page.evaluate(() => ({
      second: document.getElementById('second-bible') !== null,
      message: [...document.querySelectorAll('#panel-body .message')].map((p) => p.textContent)
        .includes('Choose two different Bibles to see them side by side.'),
      lines: document.getElementById('cta-settings-lines') !== null,
      two: document.querySelector('#page .sheet').classList.contains('two'),
    }));
    assert.deepEqual(shown, expected, JSON.stringify(settings));
    assert.equal(await page.getAttribute('#cta-bar-compare', 'aria-pressed'), String(settings.compare));
    await closeChecked(page);
  }

  // Choosing a second Bible that differs draws two columns and takes the lines switch away.
  const page = await openSettings({ compare: true, main: 'nya', second: 'nya', lines: true });
  assert.equal(await page.locator('#page .scripture > p').count() > 20, true); // a verse a line
  await page.selectOption('#second-bible', 'kjv');
  assert.equal((await saved(page)).second, 'kjv');
  assert.equal(await page.locator('#page .sheet.two').count(), 1);
  assert.equal(await page.locator('#cta-settings-lines').count(), 0);
  assert.equal(await focused(page), 'second-bible');
  await page.click('#cta-settings-compare');
  assert.equal((await saved(page)).compare, false);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('second-bible'), document.getElementById('cta-settings-lines')?.checked]),
    [null, true]);
  await closeChecked(page);
});

test('a theme button shows pressed, keeps the focus and the panel stays where it was', async () => {
  const page = await openSettings({ theme: 'auto' });
  const pressed = () => page.evaluate(() => [...document.querySelectorAll('[aria-labelledby="label-theme"] button')]
    .map((b) => [b.id.replace('cta-settings-theme-', ''), b.textContent, b.getAttribute('aria-pressed'), b.querySelectorAll('.dot').length]));
  assert.deepEqual(await pressed(), [
    ['auto', 'Auto', 'true', 0], ['light', 'Blue', 'false', 2], ['sepia', 'Tan', 'false', 2], ['dark', 'Dark', 'false', 2],
    ['malawi-light', 'Malawi light', 'false', 3], ['malawi-medium', 'Malawi medium', 'false', 3], ['malawi', 'Malawi bold', 'false', 3],
  ]);
  await page.evaluate(() => { document.getElementById('panel-body').scrollTop = 300; });
  const top = await page.evaluate(() => document.getElementById('panel-body').scrollTop);
  await page.focus('#cta-settings-theme-sepia');
  await page.keyboard.press('Enter');
  assert.deepEqual((await pressed()).filter(([, , state]) => state === 'true').map(([value]) => value), ['sepia']);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'sepia');
  assert.equal(await focused(page), 'cta-settings-theme-sepia');
  assert.equal(await page.evaluate(() => document.getElementById('panel-body').scrollTop), top);
  assert.equal((await saved(page)).theme, 'sepia');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('settings')).theme), 'sepia');
  await page.click('#cta-bar-settings'); // closed and opened again, it starts at the top
  await page.click('#cta-bar-settings');
  assert.equal(await page.evaluate(() => document.getElementById('panel-body').scrollTop), 0);
  await closeChecked(page);
});

const addedBible = JSON.stringify({
  format: 1, id: 'added-ruth', name: 'Ruth Only', short: 'Ruth', lang: 'en', copyright: '', license: '',
  books: [{ code: 'RUT', name: 'Ruth', chapters: [[{ n: '1', t: 'Now it came to pass in the days when the judges ruled.' }]] }],
});

test('an added Bible can be removed after asking, and the page falls back to the built-in Bible', async () => {
  const page = await openSettings({ main: 'added-ruth', compare: false, at: { book: 'RUT', chapter: 1 } },
    { 'bibles/added-ruth.json': addedBible });
  const entries = () => page.evaluate(() => [...document.querySelectorAll('.bible-entry')].map((entry) => [
    entry.querySelector('summary').textContent, [...entry.querySelectorAll('p')].map((p) => p.textContent.slice(0, 24)),
    entry.querySelector('button')?.id ?? null]));
  assert.deepEqual(await entries(), [
    ['Tsekulani Mawu a Mulungu mu Chichewa Chalero', ['Biblica® Open Chichewa C', 'Creative Commons Attribu'], null],
    ['King James Version', ['The King James Version (', 'Public domain. In the Un'], null],
    ['Ruth Only', ['No copyright details cam'], 'cta-settings-remove-added-ruth'],
  ]);
  assert.equal(await page.getAttribute('#cta-settings-remove-added-ruth', 'aria-label'), 'Remove Ruth Only');

  // The question is the button's new name, on the button that keeps the focus, so it is heard.
  await page.focus('#cta-settings-remove-added-ruth');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.textContent, document.activeElement.getAttribute('aria-label')]),
    ['cta-settings-remove-added-ruth', 'Remove?', 'Remove Ruth Only?']);
  assert.equal(await inPage(page, () => import('/js/host.js').then(({ host }) => host.read('bibles/added-ruth.json')).then(Boolean)), true);

  await page.click('#cta-settings-remove-added-ruth');
  await page.waitForFunction(() => document.querySelectorAll('.bible-entry').length === 2);
  assert.equal(await inPage(page, () => import('/js/host.js').then(({ host }) => host.read('bibles/added-ruth.json'))), null);
  assert.equal(await page.textContent('#say'), 'Ruth Only was removed.');
  assert.equal(await focused(page), 'cta-settings-add');
  assert.equal((await saved(page)).main, 'nya');
  assert.equal(await page.textContent('#place'), 'Rute 1');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#main-bible option')].map((o) => o.value)), ['nya', 'kjv']);
  await closeChecked(page);
});

test('a chosen Bible stored with headings that are not a list gives way to the built-in one, and can be removed', async () => {
  const books = [{ code: 'GEN', name: 'Genesis', chapters: [[{ n: '1', t: 'a', h: 'A heading' }]] }];
  const kept = JSON.stringify({ format: 1, id: 'added-ruth', name: 'Ruth Only', books: [{ code: 'RUT', name: 'Ruth', chapters: [[{ n: '1', t: 'r' }]] }] });
  const page = await preview.open({ settings: { main: 'added-h', compare: false },
    files: { 'bibles/added-h.json': JSON.stringify({ format: 1, id: 'added-h', name: 'H', books }), 'bibles/added-ruth.json': kept } });
  assert.equal(await page.textContent('#say'),
    'A Bible you chose could not be opened, so a built-in Bible is shown in its place. You can choose another in Settings.');
  assert.equal(await page.textContent('#place'), 'Genesis 1');
  assert.equal((await saved(page)).main, 'nya');

  await page.click('#cta-bar-settings');
  const listed = () => page.$$eval('.bible-entry', (all) => all.map((entry) => entry.querySelector('summary, b').textContent));
  assert.deepEqual(await listed(), ['Tsekulani Mawu a Mulungu mu Chichewa Chalero', 'King James Version', 'added-h.json']);
  assert.equal(await page.textContent('.bible-entry:last-of-type p'), 'bibles/added-h.json is damaged and could not be opened.');
  await page.click('#cta-settings-remove-added-h');
  await page.click('#cta-settings-remove-added-h');
  await page.waitForFunction(() => document.getElementById('say').textContent === 'added-h.json was removed.');
  assert.deepEqual(await listed(), ['Tsekulani Mawu a Mulungu mu Chichewa Chalero', 'King James Version', 'Ruth Only']);
  assert.equal(await inPage(page, () => import('/js/host.js').then(({ host }) => host.read('bibles/added-h.json'))), null);
  await closeChecked(page);
});

test('the audio link follows the chapter shown while the panel stays open', async () => {
  const page = await openSettings({ main: 'nya', compare: false, at: { book: 'JHN', chapter: 3 } });
  const link = () => page.evaluate(() => {
    const a = document.getElementById('cta-settings-listen');
    return [a.textContent, a.getAttribute('href'), a.target];
  });
  assert.deepEqual(await link(), ['Hear Yohane 3 on Bible.com', 'https://www.bible.com/audio-bible/1068/JHN.3.BLP-2018', '_blank']);
  await page.click('#cta-bar-next');
  assert.deepEqual(await link(), ['Hear Yohane 4 on Bible.com', 'https://www.bible.com/audio-bible/1068/JHN.4.BLP-2018', '_blank']);
  await inPage(page, (m) => m.app.go({ book: 'GEN', chapter: 50 }));
  await page.click('#cta-page-next');
  assert.deepEqual(await link(), ['Hear Eksodo 1 on Bible.com', 'https://www.bible.com/audio-bible/1068/EXO.1.BLP-2018', '_blank']);
  assert.equal(await page.evaluate(() => document.getElementById('panel').classList.contains('is-open')), true);
  await closeChecked(page);
});

// The preview's host stands in for the installed reader's updater here.
async function withUpdater(page, { check, install, refusal = 'Download request failed with status: 404' }) {
  await page.evaluate(async ([checkAnswer, progress, refused]) => {
    const { host } = await import('/js/host.js');
    const { about, openSettings } = await import('/js/settings-panel.js');
    about.updates = true;
    host.checkUpdate = () => (checkAnswer === 'fail' ? Promise.reject('no connection') : Promise.resolve(checkAnswer));
    host.installUpdate = (onProgress) => {
      for (const [done, total] of progress) onProgress(done, total);
      return new Promise((_, reject) => { window.endInstall = () => reject(refused); });
    };
    openSettings();
  }, [check, install, refusal]);
}

test('updates: a copy that cannot update itself only says how to update', async () => {
  const page = await openSettings({});
  assert.deepEqual(await page.evaluate(() => [...document.getElementById('updates').children].filter((c) => !c.hidden).map((c) => c.textContent)),
    ['Updates', 'You have version preview.', 'To update, install a newer version over this one. Your notes and Bibles are kept.']);
  await closeChecked(page);
});

test('updates: checking by hand, then installing with progress', async () => {
  const line = (page) => page.evaluate(() => {
    const status = document.getElementById('update-status');
    return status.hidden ? null : status.textContent;
  });
  for (const [answer, said] of [[null, 'You have the newest version.'],
    ['fail', 'Updates could not be checked. Check your internet connection and try again.']]) {
    const page = await openSettings({});
    await withUpdater(page, { check: answer, install: [] });
    assert.equal(await line(page), null);
    await page.click('#cta-update-check');
    await page.waitForFunction(() => document.getElementById('update-status').textContent !== 'Checking…');
    assert.equal(await line(page), said);
    assert.equal(await page.isHidden('#cta-bar-update'), true);
    assert.equal(await page.locator('#cta-settings-updates').isChecked(), true);
    await closeChecked(page);
  }

  for (const [progress, shown] of [[[[0, 200], [50, 200]], 'Downloading… 25%'], [[[4096, 0]], 'Downloading…'], [[], 'Downloading the update…']]) {
    const page = await openSettings({});
    await withUpdater(page, { check: { version: '0.3.0', notes: 'Faster search.' }, install: progress });
    await page.click('#cta-update-check');
    await page.waitForSelector('#cta-update-install');
    assert.equal(await line(page), 'Version 0.3.0 is ready. Faster search. Your notes and Bibles are kept.');
    assert.equal(await page.isVisible('#cta-bar-update'), true);
    assert.equal(await focused(page), 'cta-update-install');
    await page.click('#cta-update-install');
    assert.equal(await line(page), shown);
    assert.equal(await page.isDisabled('#cta-update-install'), true);
    await page.evaluate(() => window.endInstall());
    await page.waitForFunction(() => !document.getElementById('cta-update-install').disabled);
    assert.equal(await line(page), 'The update could not be installed. Check your internet connection and try again.');
    await closeChecked(page);
  }
});

test('updates: a package that fails its check says so, a failed download asks to check the connection', async () => {
  const cases = [
    ['The update could not be verified, so it was not installed. The update was signed with another key.',
      'The update could not be verified, so it was not installed.'],
    ['The update could not be verified, so it was not installed. The update\'s signature is not a minisign signature.',
      'The update could not be verified, so it was not installed.'],
    ['The update could not be downloaded.', 'The update could not be installed. Check your internet connection and try again.'],
  ];
  for (const [refusal, said] of cases) {
    const page = await openSettings({});
    await withUpdater(page, { check: { version: '0.3.0', notes: '' }, install: [], refusal });
    await page.click('#cta-update-check');
    await page.click('#cta-update-install');
    await page.evaluate(() => window.endInstall());
    await page.waitForFunction(() => !document.getElementById('cta-update-install').disabled);
    assert.equal(await page.textContent('#update-status'), said, refusal);
    await closeChecked(page);
  }
});

test('a Bible\'s name in "Your Bibles" runs in the direction of its own letters, not of its text', async () => {
  const named = (id, name, fields) => JSON.stringify({ format: 1, id, name, short: 'x', copyright: '', license: '', ...fields,
    books: [{ code: 'RUT', name: 'Rut', chapters: [[{ n: '1', t: 'ויהי בימי שפט השפטים' }]] }] });
  const page = await openSettings({ compare: false }, {
    'bibles/added-he.json': named('added-he', 'Hebrew Old Testament', { lang: 'he', dir: 'rtl' }),
    'bibles/added-hi.json': named('added-hi', 'पवित्र बाइबिल', { lang: 'hi' }),
  });
  const names = await page.evaluate(() => [...document.querySelectorAll('.bible-entry summary')].slice(2).map((summary) => {
    const name = summary.firstElementChild;
    return [name.textContent, getComputedStyle(summary).direction, getComputedStyle(name).direction, name.dataset.script ?? null];
  }));
  assert.deepEqual(names, [['Hebrew Old Testament', 'ltr', 'ltr', null], ['पवित्र बाइबिल', 'ltr', 'ltr', 'devanagari']]);
  await closeChecked(page);
});

test('the folder-missing view: a folder found with files that cannot be opened sends the host back and says why', async () => {
  const page = await preview.open();
  const seen = await page.evaluate(async () => {
    const { host } = await import('/js/host.js');
    const { folderMissing } = await import('/js/settings-panel.js');
    const steps = [];
    host.chooseFolder = async () => {
      await host.write('notes.json', '[{');
      steps.push('found');
      return { folder: '/media/usb', standard: false, kind: 'found' };
    };
    host.returnToEarlierFolder = async () => { steps.push('back'); };
    document.getElementById('page').replaceChildren(folderMissing(() => steps.push('started again')));
    document.getElementById('cta-folder-choose').click();
    await new Promise((resolve) => setTimeout(resolve, 100));
    return { steps, say: document.getElementById('say').textContent };
  });
  assert.deepEqual(seen, { steps: ['found', 'back'], say: 'notes.json is damaged and could not be opened.' });
  await page.close();
});

test('folder operations in the preview say they need the installed reader', async () => {
  const page = await openSettings({});
  assert.equal(await page.textContent('#folder .path'), 'This web browser');
  assert.equal(await page.locator('#cta-folder-back').count(), 0);
  for (const [id, said] of [['cta-folder-open', 'This works in the installed reader.'],
    ['cta-folder-move', 'The files were not moved. This works in the installed reader.']]) {
    await page.click(`#${id}`);
    await page.waitForFunction((text) => document.getElementById('say').textContent === text, said);
    assert.equal(await page.getAttribute('#say', 'class'), 'say error');
  }
  await closeChecked(page);
});

test('folder moves: what the host answers decides what the reader is told; found files that cannot be opened send it back', async () => {
  const moved = { folder: '/media/usb/Bible Reader', standard: false, kind: 'moved' };
  const cases = [
    ['cancelled', null, {}, null],
    ['refused', 'fail', {}, ['The files were not moved. Permission denied (os error 13)', 'say error']],
    ['moved', moved, {}, ['Your files were moved.', 'say']],
    ['found, damaged', { ...moved, kind: 'found' }, { 'notes.json': '[{' },
      ['The files were not moved. notes.json is damaged and could not be opened.', 'say error']],
  ];
  for (const [name, answer, files, message] of cases) {
    const page = await openSettings({ theme: 'auto' });
    // Writes answer slowly, so a move that did not wait for them would find them still queued.
    await page.evaluate(async ([change, later]) => {
      const { host } = await import('/js/host.js');
      const write = host.write;
      host.write = (...args) => new Promise((resolve) => setTimeout(resolve, 200)).then(() => write(...args));
      window.writes = [];
      host.chooseFolder = async () => {
        window.themeOnDisk = JSON.parse(await host.read('settings.json')).theme;
        for (const [file, text] of Object.entries(later)) await write(file, text);
        window.writes.push('moved');
        return change === 'fail' ? Promise.reject('Permission denied (os error 13)') : change;
      };
      const writeSlowly = host.write;
      host.write = (name, text) => {
        window.writes.push(name);
        return writeSlowly(name, text);
      };
      host.returnToEarlierFolder = async () => { window.writes.push('back'); };
    }, [answer, files]);
    await page.click('#cta-settings-theme-dark');
    await page.click('#cta-folder-move');
    await page.waitForFunction(() => window.themeOnDisk !== undefined);
    assert.equal(await page.evaluate(() => window.themeOnDisk), 'dark', name);
    if (message) {
      await page.waitForFunction((text) => document.getElementById('say').textContent === text, message[0]);
      assert.equal(await page.getAttribute('#say', 'class'), message[1], name);
    } else {
      await page.waitForTimeout(100); // nothing is to come; give it the chance to show wrongly
      assert.equal(await page.isHidden('#say'), true, name);
    }
    const damaged = name === 'found, damaged';
    // Nothing is written between the change and the way back.
    assert.deepEqual(await page.evaluate(() => window.writes.slice(window.writes.indexOf('moved'), window.writes.indexOf('moved') + 2)),
      damaged ? ['moved', 'back'] : ['moved'], name);
    const shownFolder = answer && answer !== 'fail' && !damaged ? answer.folder : 'This web browser';
    assert.equal(await page.textContent('#folder .path'), shownFolder, name);
    assert.equal(await page.locator('#cta-folder-back').count(), shownFolder === 'This web browser' ? 0 : 1, name);
    await closeChecked(page);
  }
});
