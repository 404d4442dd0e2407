// The searches both search benchmarks time, in Chromium (bench-search) and in the real window
// (bench-window-search), so their figures can be set side by side: [text, match].
export const queries = [
  ['lord god', 'words'],
  ['the people', 'words'],
  ['Methuselah', 'words'],
  ['son of man', 'phrase'],
  ['faith chikhulup*', 'any'],
  ['faith.*works', 'pattern'],
  ['\\bsanct\\w*', 'pattern'],
  ['\\w*ness\\b', 'pattern'],
  ['\\b(seven|seventy) \\w+', 'pattern'],
  ['^And God said', 'pattern'],
  ['\\d+', 'pattern'],
];
