// The audio Bible site the settings link to for the chapter being read, as the reader was
// built: its name and its address, before the path of a chapter.
export const audioBible = Object.freeze({ name: 'Bible.com', address: 'https://www.bible.com' });
