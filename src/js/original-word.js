// The original words under chosen words: the Strong's numbers their Bible marks on them, each
// with its Hebrew or Greek word, its transliteration and its dictionary entry, and a search
// for every verse that carries it.
import { $, el, button } from './dom.js';
import { library } from './library.js';
import { covers } from './places.js';
import { openSearch } from './search-panel.js';

// Where an offset into a verse's `t` falls among its drawn letters: the `*` around added words
// and the line breaks are not drawn.
const drawnAt = (t, at) => at - (t.slice(0, at).match(/[*\n]/g)?.length ?? 0);

// The numbers on the chosen words of `place`, in their order, each once; null while the
// Bible's numbers have not come.
export function chosenNumbers(place) {
  const { bible, start, end } = place.words;
  const numbered = library.extrasNow(bible, place.book, place.chapter, 's');
  if (!numbered) return null;
  const found = [];
  library.chapter(bible, place.book, place.chapter).forEach((verse, i) => {
    if (!numbered[i] || !covers(place, verse.n)) return;
    const from = verse.n === place.from ? start : 0;
    const to = verse.n === place.to ? end : Infinity;
    for (const [first, last, numbers] of numbered[i]) {
      if (drawnAt(verse.t, last) > from && drawnAt(verse.t, first) < to) found.push(...numbers.split(' '));
    }
  });
  return [...new Set(found)];
}

// Hebrew words are written right to left; the dictionary's Greek left to right.
const wordLook = (number) => (number.startsWith('H') ? { lang: 'hbo', dir: 'rtl' } : { lang: 'grc' });

function entry(number, found) {
  return el('div', { class: 'entry' },
    el('h3', null, el('span', { class: 'number' }, number), found && [' ', el('span', wordLook(number), found.w), ' ', el('i', null, found.t)]),
    el('p', null, found ? found.d : 'This number is not in the dictionary.'),
    button(`cta-original-find-${number}`, 'Find every verse', () => {
      $('query').value = number;
      openSearch({ focusHit: true });
    }, { icon: 'search', class: 'btn' }));
}

// Shows the numbers' entries in `region`, which takes the focus; the dictionary is fetched
// when first needed.
export async function showOriginal(numbers, region) {
  region.hidden = false;
  region.replaceChildren(el('p', { class: 'quiet' }, 'Opening the dictionary…'));
  region.focus({ preventScroll: true });
  let dictionary;
  try {
    dictionary = await library.dictionary();
  } catch {
    region.replaceChildren(el('p', { class: 'message' }, 'The dictionary could not be opened. Try again.'));
    return;
  }
  region.replaceChildren(...numbers.map((number) => entry(number, dictionary[number[0]]?.[number.slice(1)])));
}
