// The USFM texts that the built-in Chichewa Bible is made from. The public library's USFM zip
// (nya_usfm.zip) or its unpacked folder (nya_usfm/) is used whenever it is there; until then the
// books are made from the book table and the sample chapters, so that every book and chapter
// exists and the sample chapters have their text. This is the one place to change when the
// whole text arrives.
import { readFile, readdir, stat } from 'node:fs/promises';
import { inflateRawSync } from 'node:zlib';
import path from 'node:path';

const isUsfm = (name) => /\.(usfm|sfm)$/i.test(name);
const exists = (file) => stat(file).then(() => true, () => false);

export async function nyaSources(folder) {
  const zip = path.join(folder, 'nya_usfm.zip');
  const loose = path.join(folder, 'nya_usfm');
  let texts;
  if (await exists(zip)) texts = usfmFromZip(await readFile(zip));
  else if (await exists(loose)) texts = await usfmFromFolder(loose);
  else return usfmFromSample(folder);
  // A source that is there but holds no USFM must not quietly give a Bible without text.
  if (texts.length === 0) throw new Error(`No USFM files in ${folder}: nya_usfm.zip or nya_usfm/ is empty`);
  return texts;
}

async function usfmFromFolder(folder) {
  const names = (await readdir(folder, { recursive: true })).filter(isUsfm).sort();
  return Promise.all(names.map((name) => readFile(path.join(folder, name), 'utf8')));
}

// Reads the central directory and inflates the USFM entries. Only what the library's zips use:
// stored and deflated entries, no encryption, no zip64.
function usfmFromZip(zip) {
  const end = zip.lastIndexOf(Buffer.from('PK\x05\x06', 'latin1')); // end of central directory
  if (end < 0 || end + 22 > zip.length) throw new Error('nya_usfm.zip is not a zip file');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  if (count === 0xffff || at === 0xffffffff) throw new Error('nya_usfm.zip: zip64 archives are not supported');
  const texts = [];
  for (let i = 0; i < count; i += 1) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error('nya_usfm.zip: damaged central directory');
    const flags = zip.readUInt16LE(at + 8);
    const method = zip.readUInt16LE(at + 10);
    const packed = zip.readUInt32LE(at + 20);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
    if (!isUsfm(name)) continue;
    if (flags & 1) throw new Error(`nya_usfm.zip: ${name} is encrypted`);
    if (method !== 0 && method !== 8) {
      throw new Error(`nya_usfm.zip: ${name} uses compression method ${method}; only stored and deflated entries are read`);
    }
    if (zip.readUInt32LE(local) !== 0x04034b50) throw new Error(`nya_usfm.zip: damaged entry ${name}`);
    const start = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const raw = zip.subarray(start, start + packed);
    const data = method === 8 ? inflateRawSync(raw) : raw;
    if (data.length !== size) throw new Error(`nya_usfm.zip: ${name} has the wrong length`);
    texts.push(data.toString('utf8'));
  }
  return texts;
}

async function usfmFromSample(folder) {
  const [head, ...rows] = (await readFile(path.join(folder, 'books_nya_bib.tsv'), 'utf8'))
    .trim().split(/\r?\n/).map((line) => line.split('\t'));
  const column = (row, name) => row[head.indexOf(name)];
  return Promise.all(rows.map(async (row) => {
    const code = column(row, 'id');
    const title = bookTitle(column(row, 'title'), column(row, 'name'));
    const lines = [`\\id ${code}`, `\\toc2 ${title}`, `\\h ${title}`];
    for (let n = 1; n <= Number(column(row, 'numberOfChapters')); n += 1) {
      lines.push(`\\c ${n}`);
      const json = await readFile(path.join(folder, 'freeuse-sample', code, `${n}.json`), 'utf8')
        .catch((error) => (error.code === 'ENOENT' ? null : Promise.reject(error)));
      if (json) lines.push(...chapterUsfm(JSON.parse(json).chapter));
    }
    return `${lines.join('\n')}\n`;
  }));
}

const words = (content) => content.map((part) => (typeof part === 'string' ? part : part.text ?? '')).join(' ');

// The table's `title` is the name the reader sees and types ("Danieli", "1 Samueli"), but
// from Matthew on it holds the book's long heading in capitals ("KALATA YA PAULO YOLEMBERA
// AROMA"). Then the short `name` ("AROMA") is written the way the other titles are.
const joiningWords = new Set(['a', 'ya', 'wa', 'cha', 'kwa', 'ndi']);
function bookTitle(title, name) {
  if (title !== title.toUpperCase()) return title;
  return name.toLowerCase().split(' ')
    .map((word, i) => (i > 0 && joiningWords.has(word) ? word : word.charAt(0).toUpperCase() + word.slice(1)))
    .join(' ');
}

// One chapter of the Bible API's JSON as USFM lines. The JSON keeps headings, psalm titles,
// poetry lines and some paragraph breaks, but not every paragraph start: prose after a heading,
// a break or poetry cannot go on the line before, so it opens a paragraph.
function chapterUsfm(chapter) {
  const lines = [];
  let after = null; // 'break' or 'poem' when prose that follows must start a new line
  const heading = (line) => {
    lines.push(line);
    after = 'break';
  };
  for (const item of chapter.content) {
    if (item.type === 'heading') heading(`\\s1 ${words(item.content)}`);
    else if (item.type === 'hebrew_subtitle') heading(`\\d ${words(item.content)}`);
    else if (item.type === 'line_break') after = 'break';
    if (item.type !== 'verse') continue;
    let started = false;
    for (const part of item.content) {
      if (part.lineBreak) after = 'break';
      else if (typeof part.heading === 'string') heading(`\\s1 ${part.heading}`);
      const text = typeof part === 'string' ? part : part.text;
      if (typeof text !== 'string') continue; // line breaks, headings, footnote references
      const marker = part.poem ? `\\q${part.poem}` : after ? '\\p' : '';
      after = part.poem ? 'poem' : null;
      // A line start that opens the verse goes before the verse marker: the verse then starts the block.
      if (!started) lines.push(...(marker ? [marker] : []), `\\v ${item.number} ${text}`);
      else if (marker) lines.push(`${marker} ${text}`);
      else lines[lines.length - 1] += ` ${text}`;
      started = true;
    }
    if (!started) lines.push(`\\v ${item.number}`);
  }
  return lines;
}
