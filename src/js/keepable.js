// What the reader can keep: the host reads back no reader file larger than 100 MB, so a
// Bible's text is held to that before it is stored, or sent from the converting worker.

const READ_LIMIT = 104_857_600;

// The length of a text in UTF-8, without encoding it.
function utf8Length(text) {
  let length = text.length;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit < 0xdc00) {
      length += 2; // a pair: 2 units, 4 bytes
      i += 1;
    } else if (unit >= 0x800) {
      length += 2;
    } else if (unit >= 0x80) {
      length += 1;
    }
  }
  return length;
}

export function checkKeepable(text) {
  if (utf8Length(text) > READ_LIMIT) throw new Error('That Bible is larger than 100 MB, too large for the reader to keep.');
}
