// Everything the reader keeps in the reader folder, reached through the host.
import { host } from './host.js';

// The Bibles the reader added, one package file each under "bibles/".
export const addedBibles = {
  async list() {
    const names = await host.bibles();
    const texts = await Promise.all(names.map((name) => host.read(name)));
    return texts.flatMap((text, i) => {
      if (!text) return [];
      try {
        return [JSON.parse(text)];
      } catch {
        throw new Error(`${names[i]} is damaged and could not be opened.`);
      }
    });
  },
  remove: (id) => host.remove(`bibles/${id}.json`),
};
