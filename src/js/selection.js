// Places of chosen words, counted in letters from the start of a verse (number left out),
// so a saved place does not depend on how the page is built around the text.

// Letters, marks and digits of any script, and the apostrophes that sit inside words (m’busa).
export const WORD = /^[\p{L}\p{M}\p{N}’ʼ']/u;
const SPACE = /\s/;

// The verse's text nodes in order, leaving out the number and the notes' callers.
export function* letters(verse) {
  const walker = verse.ownerDocument.createTreeWalker(verse, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (node.parentElement.closest('.num, .note-call') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) yield node;
}

export function offsetOf(verse, container, offset) {
  const point = verse.ownerDocument.createRange();
  point.setStart(container, offset);
  let count = 0;
  for (const piece of letters(verse)) {
    if (piece === container) return count + offset;
    if (point.comparePoint(piece, 0) >= 0) return count;
    count += piece.length;
  }
  return count;
}

// On the border of two pieces the point stays at the end of the earlier one.
export function pointAt(verse, position) {
  let left = position;
  let last = null;
  for (const piece of letters(verse)) {
    if (piece.length >= left) return { node: piece, offset: left };
    left -= piece.length;
    last = piece;
  }
  return last && { node: last, offset: last.length };
}

// The range of a place's words, with its first and last verse.
function spanOf(place, verseNode) {
  if (!place.words) return null;
  const { bible, start, end } = place.words;
  const first = verseNode(place.from, bible);
  const last = verseNode(place.to, bible);
  const from = first && pointAt(first, start);
  const to = last && pointAt(last, end);
  if (!from || !to) return null;
  const range = first.ownerDocument.createRange();
  range.setStart(from.node, from.offset);
  range.setEnd(to.node, to.offset);
  return { range, first, last };
}

// The same place as one range per verse, over the verse's letters only: side by side the
// rows between hold the other Bible's cells, and painting one range would colour them too.
export function rangesOf(place, verseNode) {
  const span = spanOf(place, verseNode);
  if (!span) return [];
  const { range: whole, first, last } = span;
  const { bible } = place.words;
  if (first === last) return [whole];
  const verses = [...whole.commonAncestorContainer.querySelectorAll('.v')]
    .filter((verse) => verse.dataset.bible === bible && whole.intersectsNode(verse));
  return verses.flatMap((verse) => {
    const pieces = [...letters(verse)];
    if (!pieces.length) return [];
    const range = whole.cloneRange();
    if (verse !== first) range.setStart(pieces[0], 0);
    if (verse !== last) range.setEnd(pieces.at(-1), pieces.at(-1).length);
    return [range];
  });
}

// A verse's letters and where its poetry lines meet. Nothing is counted between lines,
// but word edges and the quote treat a meeting as white space, so lines never run together.
function read(verse) {
  let text = '';
  let line = null;
  const breaks = [];
  for (const piece of letters(verse)) {
    const own = piece.parentElement.closest('.line');
    if (line && own !== line) breaks.push(text.length);
    line = own;
    text += piece.data;
  }
  return { verse, text, breaks, length: text.trimEnd().length };
}

// Whole characters, so letters outside the basic plane (two code units) count as letters too.
const charBefore = (text, i) => [...text.slice(Math.max(0, i - 2), i)].at(-1);
const charAt = (text, i) => [...text.slice(i, i + 2)][0];
const inWord = ({ text, breaks }, i) => i > 0 && i < text.length && !breaks.includes(i) &&
  WORD.test(charBefore(text, i)) && WORD.test(charAt(text, i));

function spaced({ text, breaks }, start, end) {
  let out = '';
  let from = start;
  for (const line of breaks) {
    if (line > start && line < end) {
      out += `${text.slice(from, line)} `;
      from = line;
    }
  }
  return out + text.slice(from, end);
}

export function chosenWords(page, bible) {
  const selection = getSelection();
  if (!selection || selection.isCollapsed || !selection.rangeCount) return null;
  const range = selection.getRangeAt(0);
  // offsetOf gives 0 for a point before the verse and its full length for one after it.
  const verses = [...page.querySelectorAll('.v')]
    .filter((verse) => verse.dataset.bible === bible && range.intersectsNode(verse))
    .map((verse) => ({ ...read(verse),
      start: offsetOf(verse, range.startContainer, range.startOffset),
      end: offsetOf(verse, range.endContainer, range.endOffset) }));
  while (verses.length && verses.at(-1).end === 0) verses.pop();
  while (verses.length && verses[0].start >= verses[0].length) verses.shift();
  if (!verses.length) return null;
  const first = verses[0];
  const last = verses.at(-1);
  let { start } = first;
  let { end } = last;
  while (start < first.text.length && SPACE.test(first.text[start])) start += 1;
  while (end > 0 && SPACE.test(last.text[end - 1])) end -= 1;
  while (inWord(first, start)) start -= charBefore(first.text, start).length;
  while (inWord(last, end)) end += charAt(last.text, end).length;
  const from = first.verse.dataset.verse;
  const to = last.verse.dataset.verse;
  if (start === 0 && end >= last.length) return { from, to };
  if (first === last && end <= start) return null;
  const quote = verses
    .map((verse) => spaced(verse, verse === first ? start : 0, verse === last ? end : verse.text.length))
    .join(' ').replace(/\s+/g, ' ').trim();
  return quote ? { from, to, words: { bible, start, end, quote } } : null;
}
