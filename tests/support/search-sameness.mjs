// Requests whose every-alphabet patterns have faster forms for ASCII texts, and the check that
// both forms find the same: the same totals, books, hits and marked parts.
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

// For `items`, the check of one request: its first difference between the fast and the
// every-alphabet search, or null. Each compared form's texts are made once, for all requests.
// An item whose compared text is not ASCII only takes the every-alphabet way in both searches
// once it is told so, which is checked for each; only every eighth of them is searched, among
// the others. Self-contained, so that it runs unchanged in Node and in the real window's page.
export function sameness({ search, comparedForm, asciiOnly }, items) {
  const forms = new Map();
  const searched = (form) => {
    if (!forms.has(form)) {
      const chosen = [];
      const texts = [];
      let others = 0;
      let told = null; // the first text told ASCII that is not
      for (const item of items) {
        const text = form(item.text);
        if (!/^[\x00-\x7F]*$/.test(text)) {
          if (asciiOnly(text)) told ??= text;
          if (others++ % 8) continue;
        }
        chosen.push(item);
        texts.push(text);
      }
      forms.set(form, { chosen, texts, told, plain: texts.map(asciiOnly), full: texts.map(() => false) });
    }
    return forms.get(form);
  };
  return (request) => {
    const { chosen, texts, told, plain, full: everyAlphabet } = searched(comparedForm(request));
    if (told !== null) return `told ASCII only: ${told}`;
    const everything = { from: 0, size: chosen.length };
    const full = search(chosen, request, everything, texts, everyAlphabet);
    const fast = search(chosen, request, everything, texts, plain);
    if (full.total !== fast.total || full.books !== fast.books) return `${fast.total} verses in ${fast.books} books, not ${full.total} in ${full.books}`;
    for (let i = 0; i < full.hits.length; i += 1) {
      const [a, b] = [JSON.stringify(fast.hits[i]), JSON.stringify(full.hits[i])];
      if (a !== b) return `hit ${i}: ${a}, not ${b}`;
    }
    return full.total ? null : 'nothing found, which shows nothing';
  };
}
