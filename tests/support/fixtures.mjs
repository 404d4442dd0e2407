// The real USFM sets kept in data/fixtures: each folder's name, its path and its books' texts
// in file-name order.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const fixtures = fileURLToPath(new URL('../../data/fixtures/', import.meta.url));

export async function fixtureSets() {
  const sets = [];
  for (const name of (await readdir(fixtures)).sort()) {
    const place = path.join(fixtures, name);
    const files = (await readdir(place)).filter((file) => /\.(usfm|sfm)$/i.test(file)).sort();
    sets.push({ name, place, texts: await Promise.all(files.map((file) => readFile(path.join(place, file), 'utf8'))) });
  }
  return sets;
}
