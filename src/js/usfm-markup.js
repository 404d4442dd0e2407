// What the converter and its notes both read in USFM text: the character styles, their
// attributes, no-break spaces and runs of white space.

// USFM writes a no-break space as a tilde.
export const noBreakSpaces = (text) => text.replaceAll('~', '\u00A0');
// The attributes of any character style, from the bar to its closing marker.
export const attributes = /\|[^|\\]*(?=\\\+?[a-z]+\d*\*)/g;
// The character styles, whose markers go while their words stay.
export const styles = 'wj|nd|tl|sc|qs|bd|it|bdit|em|bk|pn|qt|k|ord|no|sig|sls|w|dc|litl|lik|rb|pro|jmp|png|addpn|sup';
// Any run of white space as one space.
export const tidy = (text) => text.replace(/[ \t\r\n]+/g, ' ');
// Whether a character code is white space as \s takes it, without a one-letter string per test.
export function isSpace(code) {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0D);
  if (code < 0xA0) return false;
  return code === 0xA0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200A) || code === 0x2028 || code === 0x2029 ||
    code === 0x202F || code === 0x205F || code === 0x3000 || code === 0xFEFF;
}
