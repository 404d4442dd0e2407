// Catalogue rows from the Scripture library's list of Bibles (its translations table, with the
// licence that each Bible's notice page gives). The list is quoted CSV; numbers may be written
// as "39.0".

// Records keyed by the header line's names; quoted fields may hold commas, quotes and lines.
export function parseCsv(text) {
  const lines = [];
  let line = [];
  let field = '';
  let quoted = false;
  const source = text.replace(/^\uFEFF/, '');
  for (let i = 0; i < source.length; i += 1) {
    const c = source[i];
    if (quoted) {
      if (c !== '"') field += c;
      else if (source[i + 1] === '"') field += source[i++];
      else quoted = false;
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      line.push(field);
      field = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && source[i + 1] === '\n') i += 1;
      line.push(field);
      lines.push(line);
      line = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field || line.length) lines.push([...line, field]);
  const [names, ...records] = lines.filter((fields) => fields.some(Boolean));
  return records.map((fields) => Object.fromEntries(names.map((name, i) => [name.trim(), fields[i] ?? ''])));
}

const tidy = (text) => (text ?? '').replace(/\s+/g, ' ').trim();
const count = (text) => Number.parseFloat(text) || 0;
const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);

function holdsOf(record) {
  const [oldBooks, newBooks] = [count(record.OTbooks), count(record.NTbooks)];
  if (oldBooks >= 39 && newBooks >= 27) return 'all';
  return oldBooks === 0 && newBooks >= 27 ? 'new' : 'part';
}

// Creative Commons licences by their short name; otherwise what the list says about sharing.
function licenseOf(record) {
  const type = tidy(record.licence_Licence_Type);
  if (/^by(-|$)/i.test(type)) return tidy(`CC ${type.toUpperCase()} ${record.licence_Licence_Version}`);
  if (record.Redistributable !== 'True') return 'Redistribution not allowed';
  if (/^public domain$/i.test(type) || /public domain/i.test(record.Copyright)) return 'Public Domain';
  return 'Redistribution allowed';
}

export const verseCount = (record) => count(record.OTverses) + count(record.NTverses) + count(record.DCverses);

// One row per downloadable Bible, ordered by the language's English name, leading quote marks
// aside (the list's order among Bibles of one language). `sizeOf` gives a record's download
// size in bytes.
export function catalogRows(records, sizeOf) {
  const byName = new Intl.Collator('en', { ignorePunctuation: true });
  return records
    .filter((record) => record.downloadable === 'True')
    .map((record) => ({
      id: tidy(record.translationId),
      lang: tidy(record.languageCode),
      language: tidy(record.languageNameInEnglish),
      native: tidy(record.languageName) || tidy(record.languageNameInEnglish),
      name: tidy(record.shortTitle) || tidy(record.title),
      title: tidy(record.title),
      holds: holdsOf(record),
      size: sizeOf(record),
      ...(tidy(record.textDirection) === 'rtl' ? { dir: 'rtl' } : {}),
      copyright: capital(tidy(record.Copyright)),
      license: licenseOf(record),
    }))
    .sort((a, b) => byName.compare(a.language, b.language));
}
