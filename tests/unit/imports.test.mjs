// The page's modules import one another without a cycle, so each can be loaded and tested on
// its own and none sees another half-made.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';

const folder = new URL('../../src/js/', import.meta.url);

// Each module's static imports of its neighbours, by file name.
async function importsOf() {
  const names = (await readdir(folder)).filter((name) => name.endsWith('.js'));
  const graph = new Map();
  for (const name of names) {
    const text = await readFile(new URL(name, folder), 'utf8');
    graph.set(name, [...text.matchAll(/^\s*(?:import|export)\b[^'"]*?\bfrom\s*['"]\.\/([^'"]+)['"]/gm)].map((m) => m[1]));
  }
  return graph;
}

// The first cycle found, as the names along it, or null.
function cycleIn(graph) {
  const state = new Map(); // name → 'open' while on the path, 'done' after
  const path = [];
  const visit = (name) => {
    if (state.get(name) === 'done') return null;
    if (state.get(name) === 'open') return [...path.slice(path.indexOf(name)), name];
    state.set(name, 'open');
    path.push(name);
    for (const next of graph.get(name) ?? []) {
      const found = visit(next);
      if (found) return found;
    }
    path.pop();
    state.set(name, 'done');
    return null;
  };
  for (const name of graph.keys()) {
    const found = visit(name);
    if (found) return found;
  }
  return null;
}

test('no page module imports itself back through others', async () => {
  const graph = await importsOf();
  assert.ok(graph.get('app.js').includes('library.js'), 'the imports were read');
  assert.equal(cycleIn(graph)?.join(' → ') ?? null, null);
});
