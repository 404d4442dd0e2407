// Turns chosen USFM files or a library zip into a Bible's books, off the page's thread: a
// large Bible then takes its time here while the window goes on answering.
import { readZip } from './zip.js';
import { buildBible } from './usfm.js';
import { checkBible } from './bible-check.js';
import { checkKeepable } from './keepable.js';

const isText = (name) => /\.(usfm|sfm)$/i.test(name);
const isNotice = (name) => /copr\.html?$/i.test(name);

// The entries of a library zip or of loose USFM files, by name, in reading order.
async function entries(files) {
  if (/\.zip$/i.test(files[0].name)) return readZip(await files[0].arrayBuffer(), (name) => isText(name) || isNotice(name));
  return new Map(await Promise.all(files.map(async (file) => [file.name, await file.text()])));
}

// Answers the notice page's text (null when there is none, for the page to read: a worker
// has no HTML parser) and the books, or the problem's message.
onmessage = async ({ data: files }) => {
  try {
    const found = [...(await entries(files))];
    const notice = found.find(([name]) => isNotice(name))?.[1] ?? null;
    const { books } = checkBible(buildBible(found.filter(([name]) => isText(name)).map(([, text]) => text), {}));
    checkKeepable(JSON.stringify(books)); // a Bible too large to keep never reaches the page's thread
    postMessage({ notice, books });
  } catch (error) {
    postMessage({ problem: error.message });
  }
};
