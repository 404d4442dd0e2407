// The 66 books by their USFM codes, in canonical order, and where the New Testament begins.
export const BOOK_CODES = [
  'GEN', 'EXO', 'LEV', 'NUM', 'DEU', 'JOS', 'JDG', 'RUT', '1SA', '2SA', '1KI', '2KI', '1CH', '2CH', 'EZR', 'NEH',
  'EST', 'JOB', 'PSA', 'PRO', 'ECC', 'SNG', 'ISA', 'JER', 'LAM', 'EZK', 'DAN', 'HOS', 'JOL', 'AMO', 'OBA', 'JON',
  'MIC', 'NAM', 'HAB', 'ZEP', 'HAG', 'ZEC', 'MAL',
  'MAT', 'MRK', 'LUK', 'JHN', 'ACT', 'ROM', '1CO', '2CO', 'GAL', 'EPH', 'PHP', 'COL', '1TH', '2TH', '1TI', '2TI',
  'TIT', 'PHM', 'HEB', 'JAS', '1PE', '2PE', '1JN', '2JN', '3JN', 'JUD', 'REV',
];
export const FIRST_NEW_TESTAMENT = 39;
const newTestament = new Set(BOOK_CODES.slice(FIRST_NEW_TESTAMENT));
export const isNewTestament = (code) => newTestament.has(code);

// Other codes that files name books by, from the SIL and Paratext lists and the programs that
// follow them, each naming one book only; README lists them.
const OTHER_CODES = {
  EZE: 'EZK', JOE: 'JOL', JNA: 'JON', NAH: 'NAM', SOS: 'SNG', SON: 'SNG', MAR: 'MRK', JOH: 'JHN', JAM: 'JAS',
  '1JO': '1JN', '2JO': '2JN', '3JO': '3JN',
};
const known = new Set(BOOK_CODES);
const asBook = (code) => OTHER_CODES[code] ?? code;

// A code written in capitals at the start of a file name, after its number if any ("43JHN.usfm",
// "RUT.usfm", "47-MRKaai.usfm"), and followed by no other capital.
const nameCode = /^\d{0,3}[-_ ]?([1-3A-Z][A-Z0-9]{2})(?![A-Z])/;

// The book a USFM file holds, by the code of its \id line, else by its file name: { code } for
// one of the 66, else { why } in the reader's words.
export function bookCode(source, fileName = '') {
  const id = /\\id\s+([A-Za-z0-9]{3})/.exec(source)?.[1];
  const code = id ? asBook(id.toUpperCase()) : asBook(nameCode.exec(fileName.replace(/^.*[\\/]/, ''))?.[1] ?? '');
  if (known.has(code)) return { code };
  return { why: id ? `${id} is not one of the 66 books` : 'no book is named in it' };
}
