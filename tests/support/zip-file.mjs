// Library zips of real USFM folders, deflated as the Scripture library packs them.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { makeZip } from './zip.mjs';

// The files of `folder` (those `keep` accepts), by name, as one zip.
export async function zipFolder(folder, keep = () => true) {
  const names = (await readdir(folder)).filter(keep).sort();
  return makeZip(await Promise.all(names.map(async (name) => ({ name, data: (await readFile(path.join(folder, name), 'utf8')) }))));
}
