// The counts that describe a Bible package, printed by the build and checked by its tests.
export function figures(bible) {
  const counts = {
    books: bible.books.length, chapters: 0, verses: 0, lineBreaks: 0, addedWords: 0,
    headings: 0, headingsOutsidePsalms: 0, titles: 0, paragraphs: 0, poetry: 0, notes: 0, numberedWords: 0,
  };
  for (const book of bible.books) {
    counts.chapters += book.chapters.length;
    for (const verse of book.chapters.flatMap((chapter) => chapter ?? [])) {
      counts.verses += 1;
      if (verse.t.includes('\n')) counts.lineBreaks += 1;
      if (verse.t.includes('*')) counts.addedWords += 1;
      for (const heading of verse.h ?? []) {
        if (typeof heading === 'string') {
          counts.headings += 1;
          if (book.code !== 'PSA') counts.headingsOutsidePsalms += 1;
        } else {
          counts.titles += 1;
        }
      }
      if (verse.p === 'p') counts.paragraphs += 1;
      if (verse.p === 'q') counts.poetry += 1;
      counts.notes += verse.f?.length ?? 0;
      counts.numberedWords += verse.s?.length ?? 0;
    }
  }
  return counts;
}
