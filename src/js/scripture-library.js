// The Scripture library Bibles are downloaded from, as the reader was built: its name
// and its page that lists its Bibles.
export const scriptureLibrary = Object.freeze({ name: 'eBible.org', find: 'https://ebible.org/find/' });
