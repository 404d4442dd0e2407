// The verse tools: the bar that opens on a verse, a run of verses or chosen words, with the
// highlight colours, the note form, bookmark, copy and study.
import { $, el, fill, icon, button, renamed } from './dom.js';
import { library } from './library.js';
import { settings, notes } from './store.js';
import { rangesOf } from './selection.js';
import { COLORS, isCustom, nameOf, ownColors, paintOf, remember } from './colors.js';
import { openStudies } from './studies-panel.js';
import { at, covers, label, number, passage, placeLabel, shownIds } from './places.js';
import { focusVerse, markOpen, verseNode } from './verses.js';
import { drawingItself } from './changes.js';
import { lettersOf, startChoosing } from './word-choice.js';
import { chosenNumbers, showOriginal } from './original-word.js';

const page = $('page');
const tools = $('tools');

let open = null; // the place the tools are open on

export const toolsOpenOn = () => open;

// Tools closed and opened again in one go (a change drawing the chapter again, another verse
// chosen) stay where they are instead of rising in again.
let shownJustNow = false;

export function closeTools() {
  if (!tools.hidden) {
    shownJustNow = true;
    queueMicrotask(() => { shownJustNow = false; });
  }
  open = null;
  tools.hidden = true;
  tools.parentElement.hidden = true; // the landmark around them, only while they show
  tools.replaceChildren();
  CSS.highlights.delete('chosen');
  for (const verse of page.querySelectorAll('.v.is-open')) markOpen(verse, false);
}

// `heard`, when given, is said with the control the focus goes to, as its description: Orca
// reads no live region in WebKitGTK, and so it is heard once by every screen reader.
export function openTools(target, focus, heard) {
  const place = { ...at(), from: target.from, to: target.to ?? target.from };
  if (target.words) place.words = target.words;
  closeTools();
  open = place;
  const note = notes.at(place) ?? {};
  const ranges = place.words ? rangesOf(place, verseNode) : [];
  if (ranges.length) CSS.highlights.set('chosen', new Highlight(...ranges));
  else for (const verse of page.querySelectorAll('.v')) if (covers(place, verse.dataset.verse)) markOpen(verse, true);
  fill(tools, toolsBar(place, note));
  if (place.words) {
    // What each tool acts on, heard with its name: the words, not the verse.
    const words = place.words.quote.split(' ');
    const quote = words.length > 12 ? `${words.slice(0, 12).join(' ')}…` : place.words.quote;
    tools.append(el('span', { id: 'tools-words', hidden: true }, `for “${quote}”`));
    for (const control of tools.querySelectorAll('button')) control.setAttribute('aria-describedby', 'tools-words');
  }
  tools.classList.toggle('steady', shownJustNow);
  tools.hidden = false;
  tools.parentElement.hidden = false;
  const control = focus && $(focus);
  if (control && heard) {
    tools.append(el('span', { id: 'tools-heard', hidden: true }, heard));
    control.setAttribute('aria-describedby', ['tools-heard', control.getAttribute('aria-describedby')].filter(Boolean).join(' '));
  }
  control?.focus();
}

// The first verse the tools are open on, in the Bible of their words.
const openVerse = () => open && (verseNode(open.from, open.words?.bible) ?? verseNode(open.from));

// The focus on the verse the tools opened on (a search hit, a typed reference), the tools the
// next Tab stop.
export function focusOpenVerse() {
  const verse = openVerse();
  if (verse) focusVerse(verse);
}

// Closes the tools and gives the focus back to the first verse they were open on.
export function closeToVerse() {
  const verse = openVerse();
  closeTools();
  if (verse) focusVerse(verse);
}

// Tab on the verse the tools are open on goes into them, and Shift+Tab from their first control
// back to it, though they are drawn, and come in the page, after the chapter. Answers whether
// it moved the focus.
export function tabAroundTools(event) {
  const verse = openVerse();
  const stops = [...tools.querySelectorAll('button, input:not([tabindex="-1"]), textarea, [tabindex="0"]')]
    .filter((control) => !control.disabled && control.getClientRects().length);
  const into = !event.shiftKey && verse && document.activeElement === verse;
  const back = event.shiftKey && verse && document.activeElement === stops[0];
  if (!into && !back) return false;
  (into ? stops[0] : verse)?.focus();
  return true;
}

// A drawing after a change another program made leaves the tools open as they were; while the
// reader types in them, nothing is drawn.
export function drawKeepingTools(draw) {
  if (tools.contains(document.activeElement) && document.activeElement.matches('input, textarea')) return;
  const reopen = open;
  const focused = tools.contains(document.activeElement) ? document.activeElement.id : undefined;
  draw();
  if (reopen?.book === settings.at.book && reopen.chapter === settings.at.chapter) openTools(reopen, focused);
}

// The verse tools for `place` and its note: highlight colours, the note form and the buttons.
function toolsBar(place, note) {
  // Saves the change to the note, which draws the chapter again, and opens the tools again.
  const apply = (focus, change, heard) => {
    notes.save(place, change);
    openTools(place, focus, heard);
  };
  const form = noteForm(note, (text) => apply('cta-verse-note', { text }, text ? 'Note saved' : 'Note removed'));
  const original = el('section', { id: 'original', class: 'original', 'aria-label': 'Original words', tabindex: '-1', hidden: true });
  return [
    el('span', { class: 'ref' }, placeLabel(place)),
    highlightSwatches(note, apply),
    nextVerseButton(place),
    !place.words && button('cta-verse-words', 'Choose words', () => chooseWords(place), { class: 'btn', title: 'Choose words with the arrow keys' }),
    button('cta-verse-note', 'Note', () => {
      form.hidden = !form.hidden;
      if (!form.hidden) $('note').focus();
    }, { icon: 'square-pen', class: 'btn' }),
    button('cta-verse-save', note.saved ? 'Saved' : 'Save', () => apply('cta-verse-save', { saved: !note.saved }),
      { icon: 'bookmark', class: 'btn', 'aria-pressed': String(Boolean(note.saved)) }),
    el('button', { class: 'btn', type: 'button', id: 'cta-verse-copy', onclick: copyOn(place) }, icon('copy'), el('span', null, 'Copy')),
    place.words && originalButton(place, original),
    button('cta-verse-study', 'Study', () => openStudies({ add: place }), { icon: 'book-open', class: 'btn', title: 'Add to a Bible study' }),
    el('button', {
      class: 'btn icon-only', type: 'button', id: 'cta-verse-close', 'aria-label': 'Close verse tools', title: 'Close',
      onclick: () => {
        getSelection()?.removeAllRanges();
        closeToVerse();
      },
    }, icon('x')),
    form,
    original,
  ];
}

// "Original word" where the chosen words carry Strong's numbers. A Bible's numbers that have
// not come yet are fetched, and the tools drawn again with the button when they come.
function originalButton(place, region) {
  const numbers = chosenNumbers(place);
  if (!numbers) {
    library.extras(place.words.bible, place.book, place.chapter, 's').then(() => {
      if (open === place) openTools(place, tools.contains(document.activeElement) ? document.activeElement.id : undefined);
    }, () => {}); // without its numbers the tools offer the rest
    return null;
  }
  return numbers.length > 0 && button('cta-word-original', 'Original word', () => showOriginal(numbers, region),
    { icon: 'languages', class: 'btn', title: 'The Hebrew or Greek word and its meaning' });
}

// "Choose words" gives way to a caret in the verse, in the Bible the reader works in; a verse with
// no words has none to choose.
function chooseWords(place) {
  const verse = verseNode(place.from, page.dataset.column || settings.main) ?? verseNode(place.from);
  const text = verse ? lettersOf(verse) : '';
  if (!text) return;
  closeTools();
  startChoosing(verse, text);
}

// The colours a note can take (the fixed ones, then the reader's own) and the chooser of a new one.
function highlightSwatches(note, apply) {
  const choose = (color, focus) => {
    // the note's save right after draws the chapter with both
    if (isCustom(color)) drawingItself(() => settings.save({ colors: remember(settings.colors, color) }));
    apply(focus, { color: note.color === color ? null : color });
  };
  const swatch = (color) => {
    const id = `cta-verse-${isCustom(color) ? `custom-${color.slice(1)}` : color}`;
    const pressed = note.color === color;
    const name = `Highlight ${nameOf(color).toLowerCase()}`;
    return el('button', {
      class: 'swatch', type: 'button', id, 'aria-pressed': String(pressed), 'aria-label': name,
      title: pressed ? 'Remove highlight' : name, style: `--c: ${paintOf(color)}`, onclick: () => choose(color, id),
    }, el('i'));
  };
  const own = [...new Set([isCustom(note.color) && note.color, ...ownColors(settings.colors)].filter(Boolean))].slice(0, 4);
  const chooser = el('input', { type: 'color', id: 'custom-color', tabindex: '-1', 'aria-hidden': 'true', value: own[0] ?? '#e05a9c',
    onchange: (event) => choose(event.target.value, 'cta-verse-pick') });
  // The colour input sits beside its button, not in it: a control inside a control is unreadable.
  const pickOwn = el('span', { class: 'pick-own' }, el('button', {
    class: 'swatch pick', type: 'button', id: 'cta-verse-pick', 'aria-label': 'Choose your own highlight color',
    title: 'Choose your own color',
    onclick: () => {
      if (chooser.showPicker) chooser.showPicker();
      else chooser.click();
    },
  }, el('i', null, icon('plus'))), chooser);
  return el('span', { class: 'swatches', role: 'group', 'aria-label': 'Highlight colors' },
    COLORS.map(([color]) => swatch(color)), own.map(swatch), pickOwn);
}

// Takes the next verse into whole verses; nothing for words or after the chapter's last verse.
function nextVerseButton(place) {
  const next = !place.words && library.chapter(settings.main, place.book, place.chapter).find((v) => number(v.n) > number(place.to));
  return next && button('cta-verse-more', 'Verse', () => openTools({ ...place, to: next.n }, 'cta-verse-more'),
    { icon: 'plus', class: 'btn', title: 'Include the next verse' });
}

// The hidden form that writes the note's text; `save` takes the text written.
function noteForm(note, save) {
  const noteText = el('textarea', { id: 'note', class: 'text-input', rows: '3' });
  noteText.value = note.text ?? '';
  const form = el('form', {
    class: 'note-form', hidden: true,
    onsubmit: (event) => { event.preventDefault(); save(noteText.value.trim()); },
  }, el('label', { for: 'note' }, 'My note'), noteText,
  el('div', { class: 'actions' },
    el('button', { class: 'btn solid', type: 'submit', id: 'cta-note-save' }, 'Save note'),
    button('cta-note-cancel', 'Cancel', () => { form.hidden = true; $('cta-verse-note').focus(); })));
  return form;
}

// The Copy button's press: it then says how the copy went, made anew, since a screen reader
// hears no change of a name (Orca with WebKitGTK) but hears the new button the focus is on.
function copyOn(place) {
  const press = async (event) => {
    const control = event.currentTarget;
    const said = await copy(place);
    if (control.isConnected) {
      renamed(control, (fresh) => { fresh.querySelector('span').textContent = said; }, (fresh) => fresh.addEventListener('click', press));
    }
  };
  return press;
}

async function copy(place) {
  let text;
  if (place.words) {
    const id = place.words.bible;
    text = `“${place.words.quote}”\n${label(place, id)} (${library.get(id).name})`;
  } else {
    text = shownIds().flatMap((id) => {
      const verses = passage(place, id);
      if (!verses.length) return [];
      const body = verses.length > 1 ? verses.map((v) => `${v.n} ${v.text}`).join(' ') : verses[0].text;
      return [`${body}\n${label(place, id)} (${library.get(id).name})`];
    }).join('\n\n');
  }
  try {
    await navigator.clipboard.writeText(text);
    return 'Copied';
  } catch {
    return 'Copy failed';
  }
}
