// The KJV comes as an IMP export of the SWORD module engKJV2006eb: a "$$$Book C:V" line, then
// that verse's OSIS markup on one line ("C:0" and "0:0" hold the chapter and book headers).
// kjvSources turns it back into one USFM text per book, keeping only what the reader shows
// and the margin notes and Strong's numbers, so that the reader's own USFM conversion builds
// the package.
import { readFile } from 'node:fs/promises';
import { gunzipSync } from 'node:zlib';
import { BOOK_CODES } from '../../src/js/books.js';

// OSIS book ids in canonical order, index for index with BOOK_CODES.
const OSIS_BOOKS = [
  'Gen', 'Exod', 'Lev', 'Num', 'Deut', 'Josh', 'Judg', 'Ruth', '1Sam', '2Sam', '1Kgs', '2Kgs', '1Chr', '2Chr',
  'Ezra', 'Neh', 'Esth', 'Job', 'Ps', 'Prov', 'Eccl', 'Song', 'Isa', 'Jer', 'Lam', 'Ezek', 'Dan', 'Hos', 'Joel',
  'Amos', 'Obad', 'Jonah', 'Mic', 'Nah', 'Hab', 'Zeph', 'Hag', 'Zech', 'Mal',
  'Matt', 'Mark', 'Luke', 'John', 'Acts', 'Rom', '1Cor', '2Cor', 'Gal', 'Eph', 'Phil', 'Col', '1Thess', '2Thess',
  '1Tim', '2Tim', 'Titus', 'Phlm', 'Heb', 'Jas', '1Pet', '2Pet', '1John', '2John', '3John', 'Jude', 'Rev',
];

const entries = /^\$\$\$.*? (\d+):(\d+)[ \t\r]*\n(.*)$/gm;
// The markup before the text that belongs to a verse (its paragraph or poetry start, its title).
const preverse = /^\s*<div [^>]*subType="x-preverse" sID="[^"]*"\/>([\s\S]*?)<div [^>]*subType="x-preverse" eID="[^"]*"\/>/;
const entities = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

const attribute = (tag, name) => new RegExp(`\\s${name}="([^"]*)"`).exec(tag)?.[1];

// A margin note as a USFM footnote: its verse reference the origin, catch words quoted,
// readings alternatives; the tags inside it go, their words stay.
const footnote = (inner) => `\\f + ${inner
  .replace(/<reference type="annotateRef">([\s\S]*?)<\/reference>/g, '\\fr $1 \\ft ')
  .replace(/<catchWord>/g, '\\fq ').replace(/<\/catchWord>/g, '\\fq*')
  .replace(/<rdg\b[^>]*>/g, '\\fqa ').replace(/<\/rdg>/g, '\\fqa*')
  .replace(/<[^>]*>/g, '')}\\f*`;

function usfm(markup) {
  return markup
    .replace(/<note placement="foot">([\s\S]*?)<\/note>/g, (_, inner) => footnote(inner))
    .replace(/<note\b[^>]*>[\s\S]*?<\/note>/g, '')
    .replace(/<w lemma="([^"]*)">([^<]*)<\/w>/g, (_, lemma, word) => `\\w ${word}|strong="${lemma}"\\w*`)
    .replace(/<title canonical="true" type="psalm">([\s\S]*?)<\/title>/g, '\n\\d $1\n')
    .replace(/<title><foreign>([\s\S]*?)<\/foreign><\/title>/g, '\n\\qa $1\n')
    // main titles and the colophons after the epistles are not shown
    .replace(/<title\b[^>]*>[\s\S]*?<\/title>/g, '')
    .replace(/<div [^>]*type="x-p"[^>]*>/g, (tag) => (attribute(tag, 'sID') ? '\n\\p\n' : ''))
    .replace(/<l [^>]*>/g, (tag) => (attribute(tag, 'sID') ? `\n\\q${attribute(tag, 'level') ?? 1}\n` : ''))
    .replace(/<transChange type="added">/g, '\\add ')
    .replace(/<\/transChange>/g, '\\add*')
    // Every other tag goes and its words stay: LORD, red letters, milestones.
    // Stanza breaks (<lb type="x-p"/>) always come just before a poetry line, which starts a
    // block anyway. The few \nd markers the module kept from its USFM source may stay: they are USFM.
    .replace(/<[^>]*>/g, '');
}

// one pass, so that "&amp;lt;" stays "&lt;"
const decode = (text) => text.replace(/&(?:(lt|gt|amp|quot|apos)|#(x?)([0-9a-f]+));/gi,
  (_, name, hex, digits) => (name ? entities[name] : String.fromCodePoint(parseInt(digits, hex ? 16 : 10))));

export function kjvSources(impText) {
  const books = [];
  let book = null;
  for (const [, chapter, verse, markup] of impText.matchAll(entries)) {
    if (chapter === '0') {
      const osis = /<div [^>]*osisID="([^"]*)"[^>]*type="book"/.exec(markup)?.[1];
      const code = BOOK_CODES[OSIS_BOOKS.indexOf(osis)];
      if (!code) {
        book = null;
        continue;
      }
      const name = /<milestone n="([^"]*)" type="x-usfm-toc2"\/>/.exec(markup)?.[1];
      const header = /<milestone n="([^"]*)" type="x-usfm-h"\/>/.exec(markup)?.[1];
      book = [`\\id ${code}`, name ? `\\toc2 ${name}` : `\\h ${header ?? ''}`, usfm(markup)];
      books.push(book);
    } else if (!book) {
      continue;
    } else if (verse === '0') {
      book.push(`\\c ${chapter}`, usfm(markup));
    } else {
      const before = preverse.exec(markup);
      const text = before ? markup.slice(before[0].length) : markup;
      book.push(usfm(before?.[1] ?? ''), `\\v ${verse} ${usfm(text)}`);
    }
  }
  // one marker per line, no blank lines: easy to read when a verse needs checking
  return books.map((lines) => `${decode(lines.join('\n')).replace(/\s*\n\s*/g, '\n').trim()}\n`);
}

// The KJV's books as USFM, from the export kept in data/kjv.
export async function readKjvSources() {
  const packed = await readFile(new URL('../../data/kjv/engKJV2006eb.imp.gz', import.meta.url));
  return kjvSources(gunzipSync(packed).toString('utf8'));
}
