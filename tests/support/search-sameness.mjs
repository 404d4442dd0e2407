// Requests whose every-alphabet patterns have faster forms for ASCII texts, and the check that
// both forms find the same: the same totals, books, hits and marked parts over every item.
// `same` runs unchanged in Node and in the real window's page.
export const requests = [
  ...[
    'faith.*works', '\\bsanct\\w*', '\\w*ness\\b', '\\b(seven|seventy) \\w+', '^And God said', '\\d+',
    '\\bthe\\b \\w+eth\\b', '\\W+and\\W+the\\W+lord', "[\\w']+'s\\b", '[^\\w\\s]{2}', '[\\W\\d]{3}', '\\Bness', "(?<=\\w)'s\\b",
    '\\bkn\\w*', '\u017Fin\\w*', '\u212Aing\\b', '\\b\\w{14,}\\b', '[\\w-a]{16}', '\\bm\\w*a\\b', 'ndi\\W+\\w+', '^\\W',
  ].map((text) => ({ text, match: 'pattern' })),
  { text: '\\bGod\\b', match: 'pattern', capitals: true },
  { text: '\\b[A-Z]\\w*ites\\b', match: 'pattern', capitals: true },
  { text: 'faith chikhulup*', match: 'any' },
  { text: '*ness', match: 'words' },
  { text: 'lord god', match: 'words', whole: true },
  { text: 'sabbath -day', match: 'words', whole: true },
  { text: 'mw*|*eth', match: 'words' },
  { text: '*ness, *ing.', match: 'words' },
  { text: 'Lord', match: 'words', whole: true, capitals: true },
  { text: 'son of man', match: 'phrase', whole: true },
];

// The first difference between the fast and the every-alphabet search of one request, or null.
export function same({ search, comparedForm, asciiOnly }, items, request) {
  const everything = { from: 0, size: items.length };
  const texts = items.map((item) => comparedForm(request)(item.text));
  const full = search(items, request, everything, texts, texts.map(() => false));
  const fast = search(items, request, everything, texts, texts.map(asciiOnly));
  if (full.total !== fast.total || full.books !== fast.books) return `${fast.total} verses in ${fast.books} books, not ${full.total} in ${full.books}`;
  for (let i = 0; i < full.hits.length; i += 1) {
    const [a, b] = [JSON.stringify(fast.hits[i]), JSON.stringify(full.hits[i])];
    if (a !== b) return `hit ${i}: ${a}, not ${b}`;
  }
  return full.total ? null : 'nothing found, which shows nothing';
}
