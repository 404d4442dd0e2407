// The reading page in the real window: it draws, and a highlight survives a restart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../support/webdriver.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

async function readerOnPage() {
  const reader = await startReader(binary);
  await reader.waitForPage();
  return reader;
}

test('the page draws the main Bible, and a highlight is still there after a restart', async () => {
  let reader = await readerOnPage();
  assert.equal(await reader.script('return document.getElementById("place").textContent'), 'Genesis 1');
  assert.ok(await reader.script('return document.querySelectorAll(".v").length') > 0);
  await reader.script('document.querySelector(".v[data-verse=\'1\']").click()');
  await reader.waitFor('return document.getElementById("cta-verse-green") !== null', 'the verse tools');
  await reader.script('document.getElementById("cta-verse-green").click()');
  await reader.waitFor('return document.querySelector(".v[data-verse=\'1\']").dataset.color === "green"', 'the colour');
  await sleep(500); // the write goes out through the host
  await reader.quit();

  reader = await readerOnPage();
  try {
    assert.equal(await reader.script('return document.querySelector(".v[data-verse=\'1\']").dataset.color ?? null'), 'green');
  } finally {
    await reader.quit();
  }
});

test('a search runs in its worker in the real window and lists its verses', async () => {
  const reader = await readerOnPage();
  try {
    await reader.script(`const query = document.getElementById('query'); query.value = 'Methuselah';
      document.getElementById('search').requestSubmit();`);
    const rows = await reader.waitFor('return document.querySelectorAll("#panel-body .hit").length', 'the results');
    assert.ok(rows >= 6, `${rows} rows`);
    assert.match(await reader.script('return document.querySelector("#panel-body .status").textContent'), /verses? in \d+ books?/);
  } finally {
    await reader.quit();
  }
});
