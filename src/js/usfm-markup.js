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
