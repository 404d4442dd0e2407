// Turns chosen USFM files or a library zip into a Bible's books, off the page's thread: a
// large Bible then takes its time here while the window goes on answering.
import { readZip } from './zip.js';
import { readBooks } from './usfm.js';
import { isSettings, ownLanguage, undetermined } from './bible-language.js';
import { checkBible } from './bible-check.js';
import { checkKeepable } from './keepable.js';

const isText = (name) => /\.(usfm|sfm)$/i.test(name);
const isNotice = (name) => /copr\.html?$/i.test(name);

// The entries of a library zip or of loose USFM files, by name, in reading order.
async function entries(files) {
  if (/\.zip$/i.test(files[0].name)) {
    return readZip(await files[0].arrayBuffer(), (name) => isText(name) || isNotice(name) || isSettings(name));
  }
  return new Map(await Promise.all(files.map(async (file) => [file.name, await file.text()])));
}

// "2 files were left out: a.usfm (why), b.usfm (why).", or ''.
function leftOutSentence(leftOut) {
  if (!leftOut.length) return '';
  const files = leftOut.map(({ name, why }) => `${name} (${why})`).join(', ');
  return `${leftOut.length} ${leftOut.length === 1 ? 'file was' : 'files were'} left out: ${files}.`;
}

// The text of the first chapter that has verses.
const firstChapter = (books) => (books[0]?.chapters.find((verses) => verses?.length) ?? []).map((verse) => verse.t).join(' ');

// Answers the notice page's text (null when there is none, for the page to read: a worker
// has no HTML parser), the books as JSON text, the language and which files were left out, or the
// problem's message.
onmessage = async ({ data: files }) => {
  try {
    const found = [...(await entries(files))];
    const notice = found.find(([name]) => isNotice(name))?.[1] ?? null;
    const { books, leftOut } = readBooks(found.filter(([name]) => isText(name)).map(([name, text]) => ({ name, text })));
    checkBible({ format: 1, books });
    // Handed over as the text it is stored in: a page parses that in a quarter of the time a
    // copy of the verses as objects takes, and stores it as it is.
    const booksText = JSON.stringify(books);
    checkKeepable(booksText); // a Bible too large to keep never reaches the page's thread
    const lang = ownLanguage(found, notice) || undetermined(firstChapter(books));
    postMessage({ notice, booksText, lang, leftOut: leftOutSentence(leftOut) });
  } catch (error) {
    postMessage({ problem: error.message });
  }
};
