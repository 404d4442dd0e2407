// The page's scripts as the host embeds them: what imports a module of the running page meets the
// page script's own instance, the configured modules win over the sources, workers stand alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { bundlePage, standIn } from '../../tools/bundle-page.mjs';

function write(folder, files) {
  mkdirSync(folder, { recursive: true });
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(folder, name), text);
}

test('built scripts: one page instance behind every module, the overlay wins, workers stand alone', async (t) => {
  const root = mkdtempSync(path.join(tmpdir(), 'bundle-page-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  const [sources, overlay, output] = ['src', 'overlay', 'out'].map((name) => path.join(root, name));
  write(sources, {
    'app.js': "import { count, bump } from './count.js';\nimport { place } from './place-name.js';\nbump();\nexport const started = `${place} ${count()}`;\n",
    'count.js': "let n = 0;\nexport const bump = () => { n += 1; };\nexport const count = () => n;\nexport default 'counter';\n",
    'place-name.js': "export const place = 'source';\n",
    'unused.js': "throw new Error('not part of the page');\n",
    'sum-worker.js': "import { count } from './count.js';\nself.onmessage = () => self.postMessage(count());\n",
  });
  write(overlay, { 'place-name.js': "export const place = 'configured';\n" });
  await bundlePage(sources, overlay, output);

  const page = await import(pathToFileURL(path.join(output, 'app.js')));
  assert.equal(page.started, 'configured 1');
  const counter = await import(pathToFileURL(path.join(output, 'count.js')));
  counter.bump();
  assert.equal(counter.count(), 2, 'the stand-in reaches the page script\'s own state');
  assert.equal(counter.default, 'counter');
  assert.equal((await import(pathToFileURL(path.join(output, 'place-name.js')))).place, 'configured');

  const worker = readFileSync(path.join(output, 'sum-worker.js'), 'utf8');
  assert.doesNotMatch(worker, /^\s*import\b/m, 'a worker imports nothing');
  assert.match(worker, /postMessage/);
  assert.throws(() => readFileSync(path.join(output, 'unused.js')), /ENOENT/, 'what the page never imports is left as it is');
});

test('stand-in modules for each shape of exports', () => {
  const cases = [
    [['a', 'b'], "import { module_x_y as bindings } from './app.js';\nexport const { a, b } = bindings;\n"],
    [['default'], "import { module_x_y as bindings } from './app.js';\nexport default bindings.default;\n"],
    [[], "import { module_x_y as bindings } from './app.js';\n"],
  ];
  for (const [exports, expected] of cases) assert.equal(standIn('x-y.js', exports), expected, exports.join());
});

// The build makes a script of its own only for a file named as a worker: one loaded as a worker
// under another name would be a stand-in that waits for a page that is not there.
test('every worker the page or a worker starts is named as one', () => {
  const sources = path.resolve('src/js');
  const started = readdirSync(sources).filter((name) => name.endsWith('.js'))
    .flatMap((name) => [...readFileSync(path.join(sources, name), 'utf8').matchAll(/new (?:Shared)?Worker\(new URL\('\.\/([^']+)'/g)]
      .map((found) => found[1]));
  assert.ok(started.length >= 3, `workers found: ${started}`);
  for (const name of started) assert.match(name, /-worker\.js$/, name);
});
