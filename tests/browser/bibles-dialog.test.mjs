// The Get more Bibles dialog in the browser preview, over a small catalogue of its own.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPreview } from '../support/reader-page.mjs';
import { makeZip } from '../support/zip.mjs';
import { settledPage } from '../support/still.mjs';
import { readFile } from 'node:fs/promises';

const row = (id, language, name, fields = {}) => ({ id, lang: id.slice(0, 3), language, native: language, name,
  title: name, holds: 'all', size: 2074754, copyright: 'Public domain', license: 'Public Domain', ...fields });
const catalog = {
  first: ['tel2017', 'spaRV1909'],
  bibles: [
    row('abxtel', 'Abc', 'Abc New Testament', { title: 'The Telford Testament', holds: 'new', size: 1000000 }),
    row('spaRV1909', 'Spanish', 'Reina Valera 1909', { native: 'Español', title: 'Santa Biblia', size: 21483 }),
    row('spablm', 'Spanish', 'Biblia Libre', { native: 'Español', title: 'Valera and Reina compared', holds: 'part' }),
    row('spanvi', 'Spanish', 'Nueva Versión', { native: 'Español', title: 'Reina only' }),
    row('tel2017', 'Telugu', 'Telugu 2017', { native: 'తెలుగు' }),
    row('telotsa', 'Telugu', 'Telugu OV', { holds: 'new' }),
    ...Array.from({ length: 65 }, (_, i) => row(`zul${i}`, 'Zulu', `Zulu Bible ${i}`)),
  ],
};
const zip = makeZip([{ name: 'copr.htm', data: '<title>Santa Biblia</title><body>Dominio público</body>' },
  { name: 'MRK.usfm', data: await readFile('data/fixtures/aai-miniafia-ebible-layout/47-MRKaai.usfm', 'utf8') }]).toString('base64');

let preview;
before(async () => { preview = await startPreview(); });
after(() => preview?.close());

async function dialogPage({ width, height, list = catalog } = {}) {
  const page = await preview.open({ width, height });
  await page.route('**/bibles/catalog.json', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(list) }));
  await page.evaluate(async () => {
    window.dialog = await import('/js/bibles-dialog.js');
    await window.dialog.openBibles();
  });
  return page;
}

const reopen = (page) => page.evaluate(async () => {
  document.getElementById('bibles').close();
  await window.dialog.openBibles();
});

const shown = (page) => page.evaluate(() => ({
  status: document.getElementById('bibles-status').textContent,
  ids: [...document.querySelectorAll('#bibles-list > li [id^="cta-get-"], #bibles-list > li [id^="get-"]')]
    .map((e) => e.id.replace(/^(cta-)?get-/, '')),
}));

test('the search lists matching rows, its own language first, at most 60', async () => {
  const page = await dialogPage();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'bibles-query');
  assert.equal(await page.textContent('#bibles .body > p'),
    'Choose from 71 free Bibles and New Testaments in 4 languages, from eBible.org.');
  assert.deepEqual(await shown(page), { status: 'A few to start with:', ids: ['tel2017', 'spaRV1909'] });
  const spanish = ['spaRV1909', 'spablm', 'spanvi'];
  const cases = [
    ['tel', '3 found', ['tel2017', 'telotsa', 'abxtel']],
    ['  Reina   VALERA ', '2 found', ['spaRV1909', 'spablm']],
    ['valera reina', '2 found', ['spaRV1909', 'spablm']],
    ['español', '3 found', spanish],
    ['espanol', '3 found', spanish],
    ['తెలుగు', '1 found', ['tel2017']],
    ['nowhere', 'None found. Try the language’s English name, such as “Telugu”.', []],
    ['zulu', '65 found, first 60 shown. Type more to narrow it.', Array.from({ length: 60 }, (_, i) => `zul${i}`)],
    ['', 'A few to start with:', ['tel2017', 'spaRV1909']],
  ];
  for (const [text, status, ids] of cases) {
    await page.fill('#bibles-query', text);
    assert.deepEqual(await shown(page), { status, ids }, text);
  }
  await page.fill('#bibles-query', 'telugu');
  await reopen(page);
  assert.equal(await page.inputValue('#bibles-query'), 'telugu');
  assert.equal((await shown(page)).status, '2 found');
  await page.close();
});

test('a row tells what the Bible is; downloads wait for the installed reader', async () => {
  const page = await dialogPage();
  await page.fill('#bibles-query', 'spanish');
  const rows = await page.evaluate(() => [...document.querySelectorAll('#bibles-list > li')].map((li) => ({
    text: [...li.querySelectorAll('strong, .about > p, details p')].map((e) => e.textContent),
    button: li.querySelector('button').textContent,
    names: [li.querySelector('button').getAttribute('aria-label'), li.querySelector('summary').getAttribute('aria-label')],
    disabled: li.querySelector('button').disabled,
    title: li.querySelector('button').title,
  })));
  assert.deepEqual(rows[0], { text: ['Reina Valera 1909', 'Spanish · Español · Whole Bible',
    'Santa Biblia. Public domain. License: Public Domain.'], button: 'Download (0 MB)',
  names: ['Download Reina Valera 1909, 0 MB', 'Copyright of Reina Valera 1909'], disabled: true, title: 'Works in the installed reader' });
  assert.deepEqual(rows.map((r) => [r.button, r.disabled]), [['Download (0 MB)', true], ['Download (2.1 MB)', true], ['Download (2.1 MB)', true]]);
  await page.fill('#bibles-query', 'abc');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#bibles-list .about > p')].map((e) => e.textContent)),
    ['Abc · New Testament']);
  assert.equal(await page.textContent('#bibles-list button'), 'Download (1 MB)');
  // a language's own name is written in its alphabet's font, marked with the two-letter code BCP 47 has for tel
  await page.fill('#bibles-query', 'telugu');
  assert.deepEqual(await page.evaluate(() => {
    const native = document.querySelector('#bibles-list .about > p > span');
    return [native.textContent, native.lang, native.dataset.script];
  }), ['తెలుగు', 'te', 'telugu']);
  const link = await page.evaluate(() => {
    const a = document.getElementById('cta-bibles-ebible');
    return [a.textContent, a.href, a.target];
  });
  assert.deepEqual(link, ['eBible.org', 'https://ebible.org/find/', '_blank']);
  await page.click('#bibles .tips > summary');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#cta-bibles-file')]);
  assert.equal(await chooser.element().evaluate((input) => input.id), 'bible-file');
  await page.close();
});

// The dialog as in the installed reader, whose downloads wait in window.downloads (by id) until
// the test answers them, and whose stops are listed in window.stopped.
async function heldDownloadsPage() {
  const page = await dialogPage();
  await page.evaluate(async (bytes) => {
    const { host } = await import('/js/host.js');
    host.app = true;
    window.downloads = {};
    window.stopped = [];
    host.downloadBible = (id, onProgress) => new Promise((resolve, reject) => {
      window.downloads[id] = { onProgress, resolve: () => resolve(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)).buffer), reject };
    });
    host.stopDownload = async (id) => { window.stopped.push(id); };
    await window.dialog.openBibles();
  }, zip);
  return page;
}

test('downloads show their progress and failures under their rows, also after reopening', async () => {
  const page = await heldDownloadsPage();
  const status = (id) => page.evaluate((which) => document.getElementById(`get-${which}`)?.textContent ?? null, id);
  const alert = (id) => page.evaluate((which) => document.getElementById(`cta-get-${which}`)?.closest('li')
    .querySelector('[role="alert"]')?.textContent ?? null, id);

  await page.click('#cta-get-spaRV1909');
  await page.click('#cta-get-tel2017');
  assert.deepEqual([await status('spaRV1909'), await status('tel2017')], ['Starting…', 'Starting…']);
  const report = (id, done, total) => page.evaluate(([which, d, t]) => window.downloads[which].onProgress(d, t), [id, done, total]);
  await report('spaRV1909', 1500000, 2000000);
  await report('tel2017', 500000, 0);
  assert.deepEqual([await status('spaRV1909'), await status('tel2017')], ['Downloading… 1.5 MB of 2 MB', 'Downloading… 0.5 MB of 2.1 MB']);
  await report('spaRV1909', 2000000, 2000000);
  await reopen(page);
  assert.deepEqual([await status('spaRV1909'), await status('tel2017')], ['Adding to the reader…', 'Downloading… 0.5 MB of 2.1 MB']);

  await page.evaluate(() => window.downloads.tel2017.reject('eBible.org does not have this Bible right now. Try again later.'));
  await page.waitForFunction(() => document.getElementById('get-tel2017') === null);
  assert.equal(await alert('tel2017'), 'eBible.org does not have this Bible right now. Try again later.');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-get-tel2017');
  await page.evaluate(() => window.downloads.spaRV1909.resolve());
  await page.waitForFunction(() => document.getElementById('cta-beside-spaRV1909') !== null);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Read it');

  await reopen(page);
  assert.equal(await alert('tel2017'), 'eBible.org does not have this Bible right now. Try again later.');
  assert.equal(await page.textContent('#cta-get-spaRV1909'), 'Read it');
  await page.click('#cta-get-tel2017');
  assert.deepEqual([await alert('tel2017'), await status('tel2017')], [null, 'Starting…']);

  await page.click('#cta-beside-spaRV1909');
  const after = () => page.evaluate(async () => {
    const { settings } = await import('/js/store.js');
    return { open: document.getElementById('bibles').open, main: settings.main, second: settings.second, compare: settings.compare };
  });
  assert.deepEqual(await after(), { open: false, main: 'nya', second: 'added-sparv1909', compare: true });
  await reopen(page);
  await page.click('#cta-get-spaRV1909');
  assert.deepEqual(await after(), { open: false, main: 'added-sparv1909', second: 'added-sparv1909', compare: true });
  await page.close();
});

test('a running download stops: the host is told, nothing is added and the row offers its download again', async () => {
  const page = await heldDownloadsPage();
  const row = () => page.evaluate(() => [...document.getElementById('cta-get-tel2017')?.closest('li')
    .querySelectorAll('.actions > *, [role="alert"]') ?? []].map((e) => e.textContent));
  const added = () => page.evaluate(async () => (await import('/js/library.js')).library.bibles.has('added-tel2017'));

  await page.click('#cta-get-tel2017');
  await page.evaluate(() => window.downloads.tel2017.onProgress(1000, 2074754));
  assert.equal(await page.textContent('#cta-stop-tel2017'), 'Stop');
  await page.click('#cta-stop-tel2017');
  assert.deepEqual(await row(), ['Download (2.1 MB)']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cta-get-tel2017');
  await page.waitForFunction(() => window.stopped.length === 1);
  assert.deepEqual(await page.evaluate(() => window.stopped), ['tel2017']);
  await page.evaluate(() => window.downloads.tel2017.reject('The download was stopped.'));
  await page.waitForTimeout(50); // the stopped download's failure would show now
  assert.deepEqual(await row(), ['Download (2.1 MB)']);

  // Bytes the host had already sent when it was told to stop are dropped.
  await page.click('#cta-get-tel2017');
  await page.click('#cta-stop-tel2017');
  await page.evaluate(() => window.downloads.tel2017.resolve());
  await page.waitForTimeout(50);
  assert.deepEqual([await row(), await added()], [['Download (2.1 MB)'], false]);

  // Once the bytes are all in there is nothing left to stop.
  await page.click('#cta-get-tel2017');
  await page.evaluate(() => window.downloads.tel2017.onProgress(2074754, 2074754));
  assert.equal(await page.locator('#cta-stop-tel2017').count(), 0);
  await page.evaluate(() => window.downloads.tel2017.resolve());
  await page.waitForFunction(() => document.getElementById('cta-beside-tel2017') !== null);
  assert.equal(await added(), true);
  await page.close();
});

test('a Bible added under the catalogue id is found by its row', async () => {
  const page = await dialogPage();
  await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    await library.addFrom([new File([JSON.stringify({ format: 1, id: 'spaRV1909', name: 'RV',
      books: [{ code: 'JHN', name: 'Juan', chapters: [[{ n: '1', t: 'En el principio' }]] }] })], 'rv.json')]);
    await window.dialog.openBibles();
  });
  // each button named with its row's Bible, as a screen reader moving by buttons hears it
  assert.deepEqual(await page.evaluate((ids) => ids.map((id) => [document.getElementById(id).textContent, document.getElementById(id).getAttribute('aria-label')]),
    ['cta-get-spaRV1909', 'cta-beside-spaRV1909', 'cta-get-tel2017']),
  [['Read it', 'Read Reina Valera 1909'], ['Show beside', 'Show Reina Valera 1909 beside'], ['Download (2.1 MB)', 'Download Telugu 2017, 2.1 MB']]);
  await page.close();
});

test('"Read it" stands out from its button in every theme', async () => {
  const page = await dialogPage();
  const colors = await page.evaluate(async () => {
    const { library } = await import('/js/library.js');
    await library.addFrom([new File([JSON.stringify({ format: 1, id: 'spaRV1909', name: 'RV',
      books: [{ code: 'JHN', name: 'Juan', chapters: [[{ n: '1', t: 'En el principio' }]] }] })], 'rv.json')]);
    await window.dialog.openBibles();
    const read = document.getElementById('cta-get-spaRV1909');
    return ['light', 'sepia', 'dark', 'malawi-light', 'malawi-medium', 'malawi'].map((theme) => {
      document.documentElement.dataset.theme = theme;
      const style = getComputedStyle(read);
      return [theme, style.color === style.backgroundColor];
    });
  });
  assert.deepEqual(colors.filter(([, same]) => same), []);
  await page.close();
});

test('a copyright that ends with a full stop gets no second one, in the dialog and in the added Bible', async () => {
  const list = { first: ['engniv'], bibles: [row('engniv', 'English', 'New Reader', { title: 'Holy Bible.', copyright: 'Copyright © 2016 Biblica, Inc.', license: 'CC BY-ND 4.0' })] };
  const page = await dialogPage({ list });
  assert.equal(await page.textContent('#bibles-list details p'), 'Holy Bible. Copyright © 2016 Biblica, Inc. License: CC BY-ND 4.0.');
  const license = await page.evaluate(async (bytes) => {
    const { library } = await import('/js/library.js');
    const { host } = await import('/js/host.js');
    host.downloadBible = async () => Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)).buffer;
    const [item] = (await library.catalog()).bibles;
    return (await library.download(item, () => {})).license;
  }, zip);
  assert.equal(license, 'CC BY-ND 4.0. Copyright © 2016 Biblica, Inc. From eBible.org.');
  await page.close();
});

test('the dialog keeps its top edge while the list shrinks under the search', async () => {
  for (const [width, height] of [[380, 700], [1200, 900]]) {
    const page = await dialogPage({ width, height });
    // Read once the dialog has finished rising into place.
    const top = async () => {
      await settledPage(page);
      return page.$eval('#bibles-query', (input) => input.getBoundingClientRect().top);
    };
    await page.fill('#bibles-query', 'zulu');
    const first = await top();
    for (const text of ['zulu bible 1', 'spanish', 'nothing like it']) {
      await page.fill('#bibles-query', text);
      const now = await top();
      assert.ok(Math.abs(now - first) < 1, `"${text}" at ${width} px: the search box moved from ${first} to ${now}`);
    }
    await page.close();
  }
});

test('a failed download of the last row brings its message into view', async () => {
  for (const width of [380, 1200]) {
    const page = await dialogPage({ width, height: 700 });
    await page.evaluate(async () => {
      const { host } = await import('/js/host.js');
      host.app = true;
      host.downloadBible = () => Promise.reject('eBible.org does not have this Bible right now. Try again later.');
      await window.dialog.openBibles();
    });
    await page.fill('#bibles-query', 'zulu');
    await page.click('#cta-get-zul59');
    await page.waitForSelector('#bibles-list [role="alert"]');
    const seen = await page.evaluate(() => {
      const body = document.querySelector('#bibles > .body').getBoundingClientRect();
      const message = document.querySelector('#bibles-list [role="alert"]').getBoundingClientRect();
      return { inside: message.top >= body.top && message.bottom <= body.bottom, focused: document.activeElement.id };
    });
    assert.deepEqual(seen, { inside: true, focused: 'cta-get-zul59' }, `at ${width} px`);
    await page.close();
  }
});

test('the open Settings panel shows what the dialog changed: the new Bible and the one chosen to read', async () => {
  const page = await preview.open();
  await page.route('**/bibles/catalog.json', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(catalog) }));
  await page.evaluate(async (bytes) => {
    const { host } = await import('/js/host.js');
    host.app = true; // as in the installed reader
    host.downloadBible = async () => Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)).buffer;
  }, zip);
  await page.click('#cta-bar-settings');
  const panel = () => page.evaluate(() => ({
    main: document.getElementById('main-bible').value,
    second: document.getElementById('second-bible')?.value ?? null,
    compare: document.getElementById('cta-settings-compare').checked,
    added: Boolean(document.getElementById('cta-settings-remove-added-sparv1909')),
  }));
  const before = await panel();
  await page.click('#cta-settings-add');
  await page.click('#cta-get-spaRV1909');
  await page.waitForSelector('#cta-beside-spaRV1909');
  assert.deepEqual(await panel(), { ...before, added: true });
  const cases = [
    ['#cta-beside-spaRV1909', { main: before.main, second: 'added-sparv1909', compare: true, added: true }],
    ['#cta-get-spaRV1909', { main: 'added-sparv1909', second: 'added-sparv1909', compare: true, added: true }],
  ];
  for (const [choice, shows] of cases) {
    if (!(await page.evaluate(() => document.getElementById('bibles').open))) await page.click('#cta-settings-add');
    await page.click(choice);
    assert.deepEqual(await panel(), shows, choice);
  }
  await page.close();
});
