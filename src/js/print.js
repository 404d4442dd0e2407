// Printing notes or a study, readable copies that open in any browser or word processor,
// and saving any text through the host's save dialog.
import { host } from './host.js';
import { $, fill, say, errorText, cutCharacters } from './dom.js';

// The style of a readable copy, so it reads well on its own, without the page's sheets.
const READABLE_STYLE = `
body { font: 12pt/1.5 Georgia, serif; max-width: 42em; margin: 2em auto; padding: 0 1em; color: #111; }
h1 { font-size: 1.7em; }
h2 { font-size: 1.25em; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin-bottom: 0.2em; }
blockquote { margin: 0.4em 0 0.8em; padding-left: 1em; border-left: 3px solid #bbb; }
.quiet { color: #555; font-size: 0.9em; }
.text { white-space: pre-wrap; }
.lines { height: 6em; border-bottom: 1px solid #bbb; }
`;

// A print and a readable copy take their content as el() takes children.

// Prints the content alone under `title`; the page comes back as it was once the print window closes.
export function printOut(title, ...content) {
  const root = document.documentElement;
  const sheet = $('print');
  const pageTitle = document.title;
  fill(sheet, content);
  root.classList.add('is-printing');
  document.title = fileName(title); // a print to a file suggests it as the file's name
  addEventListener('afterprint', () => {
    root.classList.remove('is-printing');
    document.title = pageTitle;
    sheet.replaceChildren();
  }, { once: true });
  // The window hears of a new title a moment after the page sets it; a print asked for at
  // once would reach it first, and a print to a file would suggest the old title.
  setTimeout(print, 50);
}

// Saves `text` through the save dialog; a cancelled dialog says nothing.
export async function saveFile(name, text) {
  try {
    if (await host.saveCopy(name, text)) say('Saved.');
  } catch (error) {
    say(`It could not be saved. ${errorText(error)}`, true);
  }
}

export function saveReadable(name, ...content) {
  const copy = document.implementation.createHTMLDocument(name);
  const charset = copy.createElement('meta');
  charset.setAttribute('charset', 'utf-8');
  const style = copy.createElement('style');
  style.textContent = READABLE_STYLE;
  copy.head.prepend(charset);
  copy.head.append(style);
  copy.body.append(copy.importNode(fill(document.createDocumentFragment(), content), true));
  return saveFile(`${fileName(name)}.html`, `<!DOCTYPE html>\n${copy.documentElement.outerHTML}`);
}

export function fileName(text) {
  const name = cutCharacters(text.replace(/[<>:"/\\|?*\u0000-\u001f]/g, ' ').replace(/\s+/g, ' ').trim(), 80).trimEnd();
  return name || 'Bible study';
}

const digits = (n, count = 2) => String(n).padStart(count, '0');

// The local date, as 2025-03-07.
export function today() {
  const date = new Date();
  return `${digits(date.getFullYear(), 4)}-${digits(date.getMonth() + 1)}-${digits(date.getDate())}`;
}
