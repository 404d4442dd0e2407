// The Bibles the reader added, one package file each under "bibles/".
// Each comes with its file's content as a Blob, which the search worker reads for itself.
import { host } from './host.js';
import { bibleShape, parseStored } from './stored-shapes.js';
import { checkKeepable } from './keepable.js';

export const addedBibles = {
  // The stored packages, and the files that could not be opened (`damaged` when the file
  // was read but is not a package), each with its message.
  async list() {
    const names = await host.bibles();
    const read = await Promise.all(names.map((name) => host.read(name).then((text) => ({ text }), (error) => ({ error }))));
    const bibles = [];
    const unopened = [];
    read.forEach(({ text, error }, i) => {
      const id = names[i].slice('bibles/'.length, -'.json'.length);
      if (error) {
        unopened.push({ id, message: error?.message ?? String(error), damaged: false });
        return;
      }
      if (!text) return;
      try {
        bibles.push({ bible: parseStored(names[i], text, bibleShape), file: new Blob([text]) });
      } catch (damage) {
        unopened.push({ id, message: damage.message, damaged: true });
      }
    });
    return { bibles, unopened };
  },
  remove: (id) => host.remove(`bibles/${id}.json`),
  // Straight to the host, past the write queue: the caller waits until the file is there.
  // A package larger than the host reads back is refused, as it could never be opened again.
  async add(bible) {
    const text = JSON.stringify(bible);
    checkKeepable(text);
    await host.write(`bibles/${bible.id}.json`, text);
    return new Blob([text]);
  },
};
