// The studies panel: Bible studies worked through step by step, with the reader's answers
// saved as they are typed; written and edited here, shared as files, printed and copied.
import { $, el, icon, button, say, sure } from './dom.js';
import { ui } from './ui.js';
import { studies, studyFile } from './store.js';
import { findReferences } from './search.js';
import { printOut, saveReadable, saveFile, fileName } from './print.js';

const MOST_VERSES = 40;

const placesText = (step) => step.passages.map((place) => ui.label(place)).join('; ');
const stepName = (step) => step.title || step.passages.map((place, i) => [i > 0 && '; ', ui.placeLabel(place)]);
const stepCount = (n) => `${n} ${n === 1 ? 'step' : 'steps'}`;
const emptyStep = (passages = []) => ({ title: '', passages, text: '', question: '' });
const newStudy = (passages) => ({ title: '', by: '', about: '', steps: [emptyStep(passages)] });
// A step as the editor holds it, its places as the "Verses" text.
const emptyDraftStep = () => ({ title: '', verses: '', text: '', question: '' });
const verses = (place) => ui.passage(place).slice(0, MOST_VERSES);

// The stored studies by title, each a button, its id `idStart` and the study id, with a line below the title.
const studyHits = (idStart, press, line) => el('ul', { class: 'hits' },
  [...studies.list].sort((a, b) => a.title.localeCompare(b.title)).map((study) => el('li', null,
    el('button', { class: 'hit', type: 'button', id: `${idStart}${study.id}`, onclick: () => press(study) },
      el('b', null, study.title), el('span', { class: 'quiet' }, line(study))))));

// Studies from files wait their turn: the next is offered once the reader has answered the one before.
const offers = [];

// Shows the offer of a study from a file, the choice of a study for a passage, a stored
// study's cover, or else the list.
export function openStudies({ offered, add, study } = {}) {
  if (offered) {
    offers.push(offered);
    offer(offers[0]);
  } else if (add) addPassage(add);
  else if (study && studies.get(study)) cover(studies.get(study));
  else list();
}

function list(message) {
  const done = (study) => Object.values(studies.answer(study.id).steps).filter((entry) => entry.done).length;
  const summary = (study) => [study.by && `By ${study.by}`, stepCount(study.steps.length), done(study) > 0 && `${done(study)} done`]
    .filter(Boolean).join(' · ');
  ui.showPanel('studies', 'Bible studies',
    message && el('p', { class: 'message', role: 'status' }, message),
    el('div', { class: 'actions' },
      button('cta-studies-new', 'Write a study', () => editor(newStudy()), { icon: 'plus' }),
      button('cta-studies-open', 'Open a study file', () => $('shared-file').click(), { icon: 'folder-open' })),
    studies.list.length
      ? studyHits('cta-studies-study-', cover, summary)
      : el('p', { class: 'status' }, 'No studies yet. Write one, or open a study file someone sent you.'));
  ui.rebuildOnChange(() => list());
}

// The title, author and what the study is about; the print sheet heads it with an h1.
const intro = (study, heading = 'h3') => [
  el(heading, null, study.title),
  study.by && el('p', { class: 'quiet' }, `By ${study.by}`),
  study.about && el('p', { class: 'text' }, study.about),
];

// The numbered steps, each marked when done; `open` makes them buttons.
function stepList(study, open) {
  const answers = studies.answer(study.id).steps;
  return el('ol', { class: 'steps' }, study.steps.map((step, i) => el('li', null,
    open ? el('button', { class: 'link', type: 'button', id: `cta-study-goto-${i + 1}`, onclick: () => open(i) }, stepName(step)) : stepName(step),
    answers[i]?.done && el('span', { class: 'done', title: 'Done' }, icon('check')))));
}

function cover(study) {
  const answer = studies.answer(study.id);
  const remove = () => {
    studies.remove(study.id);
    list('The study was deleted.');
  };
  ui.showPanel('studies', 'Bible study',
    button('cta-study-all', 'All studies', () => list(), { icon: 'chevron-left', class: 'btn back' }),
    intro(study),
    button('cta-study-start', Object.keys(answer.steps).length ? 'Continue' : 'Start',
      () => showStep(study, Math.min(answer.at, study.steps.length - 1)), { class: 'btn solid wide' }),
    stepList(study, (i) => showStep(study, i)),
    el('div', { class: 'actions' },
      button('cta-study-share', 'Save to share', () => saveFile(`${fileName(study.title)}.biblestudy`, studyFile(study)), { icon: 'share-2' }),
      button('cta-study-print', 'Print', () => printOut(study.title, sheet(study, false)), { icon: 'printer' }),
      button('cta-study-readable', 'Save a readable copy', () => saveReadable(study.title, sheet(study, true)), { icon: 'file-text' }),
      button('cta-study-edit', 'Edit', () => editor(study), { icon: 'square-pen' }),
      button('cta-study-delete', 'Delete', sure(remove, 'Delete study and answers?'), { icon: 'trash-2' })),
    el('p', { class: 'quiet' }, 'Send the shared file by WhatsApp, email or USB stick. The other person opens it in this reader and sees the verses in their own Bible. Your answers are not in the file.'));
  ui.rebuildOnChange(() => {
    const now = studies.get(study.id);
    if (now) cover(now);
    else list();
  });
}

// The answer to an offer; then the next study waiting, if any, is offered.
function answered(then) {
  offers.shift();
  if (offers.length) offer(offers[0]);
  else then();
}

function offer(study) {
  const stored = studies.get(study.id);
  const add = () => {
    const saved = studies.save(study);
    say('The study was added.');
    answered(() => cover(saved));
  };
  ui.showPanel('studies', 'Add this study?',
    intro(study),
    el('div', { class: 'actions' },
      button('cta-study-add', stored ? 'Replace my copy' : 'Add this study', add, { class: 'btn solid' }),
      button('cta-study-cancel', 'Cancel', () => answered(list))),
    stored && el('p', { class: 'quiet' }, 'You already have this study. Your answers will be kept.'),
    stepList(study));
}

function passageView(place, i) {
  const shown = verses(place);
  return el('div', { class: 'step-passage' },
    el('button', { class: 'link', type: 'button', id: `cta-step-passage-${i + 1}`, title: 'Show in the Bible', onclick: () => ui.go(place, { keepPanel: true }) },
      ui.placeLabel(place)),
    // Focusable, so a long passage scrolls by keys too.
    shown.length
      ? el('div', { class: 'passage', tabindex: '0', role: 'region', 'aria-label': ui.label(place), ...ui.look() }, shown.map((verse) => [el('sup', null, verse.n), `${verse.text} `]))
      : el('p', { class: 'quiet' }, 'Not in this Bible. Choose another Bible in Settings.'));
}

// Changes one step's answer entry and the place to continue at.
function answerStep(study, index, entry, at) {
  const { steps } = studies.answer(study.id);
  studies.saveAnswer(study.id, { at, steps: { ...steps, [index]: { ...steps[index], ...entry } } });
}

function showStep(study, index) {
  const step = study.steps[index];
  if (!step) {
    cover(study);
    return;
  }
  const count = study.steps.length;
  const last = index === count - 1;
  const answer = el('textarea', {
    id: 'answer', class: 'text-input', rows: '5',
    oninput: (event) => answerStep(study, index, { text: event.target.value }, index),
  });
  answer.value = studies.answer(study.id).steps[index]?.text ?? '';
  const next = () => {
    answerStep(study, index, { done: true }, last ? 0 : index + 1);
    if (!last) {
      showStep(study, index + 1);
      return;
    }
    cover(study);
    say('You finished this study.');
  };
  ui.showPanel('studies', `Step ${index + 1} of ${count}`,
    button('cta-step-cover', study.title, () => cover(study), { icon: 'chevron-left', class: 'btn back' }),
    el('progress', { max: count, value: index + 1, 'aria-label': 'Progress' }),
    step.title && el('h3', { id: 'step-title', tabindex: '-1' }, step.title),
    step.passages.map(passageView),
    step.text && el('p', { class: 'text' }, step.text),
    el('div', { class: 'field' }, el('label', { for: 'answer' }, step.question || 'My thoughts'), answer,
      el('span', { class: 'quiet' }, 'Saved as you type. Only you can see it.')),
    el('div', { class: 'actions spread' },
      button('cta-step-previous', 'Back', () => showStep(study, index - 1), { disabled: index === 0 }),
      button('cta-step-next', last ? 'Finish' : 'Next', next, { class: 'btn solid' })));
  if (step.passages.length) ui.go(step.passages[0], { keepPanel: true });
  ($('step-title') ?? $('panel-title')).focus(); // where the step begins, not lost on the page
}

function addPassage({ book, chapter, from, to }) {
  const place = { book, chapter, from, to };
  const addTo = (study) => {
    const saved = studies.save({ ...study, steps: [...study.steps, emptyStep([place])] });
    editor(saved, `step-${saved.steps.length - 1}-title`);
  };
  ui.showPanel('studies', 'Add to a study',
    el('p', null, 'Where should ', el('b', null, ui.placeLabel(place)), ' go?'),
    button('cta-add-new', 'A new study', () => editor(newStudy([place])), { icon: 'plus' }),
    studies.list.length > 0 && studyHits('cta-add-', addTo, () => 'Add it as the last step'));
}

// The editor works on a copy of the study, each step carrying its "Verses" text.
function editor(study, focus) {
  showEditor({
    id: study.id, title: study.title, by: study.by, about: study.about,
    steps: study.steps.map((step) => ({ title: step.title, verses: placesText(step), text: step.text, question: step.question })),
  }, focus ?? (study.id ? undefined : 'study-name'));
}

function showEditor(draft, focus) {
  const input = (id, record, key, props = {}) => el('input', {
    id, class: 'text-input', value: record[key], ...props, oninput: (event) => { record[key] = event.target.value; },
  });
  const area = (id, record, key, rows) => {
    const box = el('textarea', { id, class: 'text-input', rows, oninput: (event) => { record[key] = event.target.value; } });
    box.value = record[key];
    return box;
  };
  const field = (id, text, control, hint) => el('div', { class: 'field' }, el('label', { for: id }, text), control, hint);
  const again = (change, focusId) => () => {
    change();
    showEditor(draft, focusId);
  };
  const move = (from, to) => again(() => draft.steps.splice(to, 0, ...draft.steps.splice(from, 1)), `step-${to}-title`);
  const stepGroup = (step, i) => {
    const n = draft.steps.length;
    const verses = input(`step-${i}-verses`, step, 'verses', { placeholder: 'Danieli 8:14; Levitiko 16:29-30' });
    const problem = el('p', { class: 'message error', id: `step-${i}-verses-error`, hidden: true });
    verses.addEventListener('input', () => {
      verses.removeAttribute('aria-invalid');
      problem.hidden = true;
    });
    return el('fieldset', { class: 'group step-group' }, el('legend', null, `Step ${i + 1}`),
      field(`step-${i}-title`, 'Heading', input(`step-${i}-title`, step, 'title')),
      field(`step-${i}-verses`, 'Verses', verses, problem),
      field(`step-${i}-text`, 'Explanation', area(`step-${i}-text`, step, 'text', '4')),
      field(`step-${i}-question`, 'Question', input(`step-${i}-question`, step, 'question')),
      el('div', { class: 'actions' },
        button(`cta-step-${i}-up`, 'Up', move(i, i - 1), { class: 'btn small', disabled: i === 0 }),
        button(`cta-step-${i}-down`, 'Down', move(i, i + 1), { class: 'btn small', disabled: i === n - 1 }),
        button(`cta-step-${i}-remove`, 'Remove step', sure(again(() => draft.steps.splice(i, 1), 'cta-study-step'), 'Remove?'),
          { class: 'btn small', disabled: n === 1 })));
  };
  const stored = draft.id && studies.get(draft.id);
  ui.showPanel('studies', stored ? 'Edit study' : 'Write a study', el('form', { class: 'study-editor', onsubmit: (event) => save(event, draft) },
    field('study-name', 'Title', input('study-name', draft, 'title', { required: true, pattern: '.*\\S.*' })),
    // A hint of its own under the box, where it wraps: a placeholder is cut at the box's edge.
    field('study-by', 'Written by (optional)', input('study-by', draft, 'by', { 'aria-describedby': 'study-by-hint' }),
      el('p', { class: 'quiet', id: 'study-by-hint' }, 'Leave empty to share without a name')),
    field('study-about', 'What is it about?', area('study-about', draft, 'about', '3')),
    draft.steps.map(stepGroup),
    button('cta-study-step', 'Add a step', again(() => draft.steps.push(emptyDraftStep()), `step-${draft.steps.length}-title`), { icon: 'plus' }),
    el('div', { class: 'actions' },
      el('button', { class: 'btn solid', type: 'submit', id: 'cta-study-save' }, 'Save study'),
      button('cta-study-stop', 'Cancel', () => (stored ? cover(stored) : list())))));
  if (focus) $(focus)?.focus();
}

function save(event, draft) {
  event.preventDefault();
  const bibles = ui.bibles();
  const steps = [];
  for (const [i, step] of draft.steps.entries()) {
    const { places, unknown } = findReferences(step.verses, bibles);
    if (unknown.length) {
      const verses = $(`step-${i}-verses`);
      const problem = $(`step-${i}-verses-error`);
      problem.textContent = `“${unknown[0]}” was not understood. Write it like “Danieli 8:14”, with “;” between places.`;
      problem.hidden = false;
      verses.setAttribute('aria-invalid', 'true');
      verses.setAttribute('aria-describedby', problem.id);
      verses.focus();
      return;
    }
    steps.push({ title: step.title.trim(), passages: places, text: step.text.trim(), question: step.question.trim() });
  }
  const kept = steps.filter((step) => step.title || step.text || step.question || step.passages.length);
  if (!kept.length) {
    say('Add a heading, verses or text to the first step.', true);
    showEditor({ ...draft, steps: [emptyDraftStep()] }, 'step-0-title');
    return;
  }
  const saved = studies.save({ id: draft.id, title: draft.title.trim(), by: draft.by.trim(), about: draft.about.trim(), steps: kept });
  cover(saved);
  say('The study was saved.');
}

// The print sheet and readable copy: passages quoted in the main Bible, and room to answer.
function sheet(study, withAnswers) {
  const answers = studies.answer(study.id).steps;
  return [
    intro(study, 'h1'),
    study.steps.map((step, i) => {
      const answer = withAnswers && answers[i]?.text;
      return el('section', null,
        el('h2', null, `${i + 1}. `, stepName(step)),
        step.passages.map((place) => {
          const quoted = verses(place);
          return [el('h3', null, ui.placeLabel(place)), quoted.length
            ? el('blockquote', ui.look(), quoted.map((verse) => `${verse.n} ${verse.text}`).join(' '))
            : el('p', { class: 'quiet' }, ui.missing(place))];
        }),
        step.text && el('p', { class: 'text' }, step.text),
        step.question && [el('p', null, el('b', null, step.question)), answer ? el('p', { class: 'text' }, answer) : el('div', { class: 'lines' })]);
    }),
  ];
}
