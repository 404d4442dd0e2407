// The language of a Bible added from USFM: what its files say of themselves (Paratext's
// Settings.xml, the notice page's lang), else "und" with the script of its text, so that a
// screen reader never takes it for the page's English.

// ISO 15924 codes, which regular expressions take as Unicode script names.
const scripts = [
  'Latn', 'Cyrl', 'Grek', 'Armn', 'Geor', 'Hebr', 'Arab', 'Syrc', 'Thaa', 'Nkoo', 'Deva', 'Beng', 'Guru', 'Gujr',
  'Orya', 'Taml', 'Telu', 'Knda', 'Mlym', 'Sinh', 'Thai', 'Laoo', 'Tibt', 'Mymr', 'Khmr', 'Ethi', 'Cher', 'Cans',
  'Mong', 'Hang', 'Hani', 'Hira', 'Kana', 'Copt', 'Tfng', 'Vaii', 'Yiii', 'Java', 'Bali', 'Sund', 'Bugi', 'Batk',
  'Lisu', 'Adlm', 'Olck', 'Mtei', 'Cakm', 'Bamu', 'Osge', 'Lana', 'Tale',
].map((code) => [code, new RegExp(`\\p{Script=${code}}`, 'gu')]);

const tag = (code) => {
  try {
    return Intl.getCanonicalLocales(code)[0];
  } catch {
    return undefined;
  }
};

// "und-" and the script most letters of the text are written in; "und" where none is known.
export function undetermined(text) {
  const sample = text.slice(0, 4000);
  let best = ['', 0];
  for (const [code, letters] of scripts) {
    const count = sample.match(letters)?.length ?? 0;
    if (count > best[1]) best = [code, count];
  }
  return best[0] ? `und-${best[0]}` : 'und';
}

const settingsFile = /(?:^|\/)settings\.xml$/i;
const paratextCode = /<LanguageIsoCode>\s*([^:<\s]+)/i;
const pageLang = /<html[^>]*\slang\s*=\s*["']?([^"'\s>]+)/i;

// The language code the entries (name → text) give for themselves, or ''.
export function ownLanguage(entries, notice) {
  const settings = [...entries].find(([name]) => settingsFile.test(name))?.[1] ?? '';
  for (const found of [paratextCode.exec(settings), notice && pageLang.exec(notice)]) {
    const code = found?.[1];
    if (code && tag(code)) return code;
  }
  return '';
}

export const isSettings = (name) => settingsFile.test(name);
