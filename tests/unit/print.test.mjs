import { test } from 'node:test';
import assert from 'node:assert/strict';

process.env.TZ = 'Pacific/Auckland'; // far from UTC, so a UTC date would show as another day
const { fileName, today } = await import('../../src/js/print.js');

test('file names made from titles', () => {
  const cases = [
    ['Daniel 8: what is the sanctuary?', 'Daniel 8 what is the sanctuary'],
    ['  a/b\\c|d*e"f<g>h \t\n i  ', 'a b c d e f g h i'],
    ['x\u0000y\u001fz', 'x y z'],
    ['<>:"/\\|?*', 'Bible study'],
    ['    ', 'Bible study'],
    ['Ruth', 'Ruth'],
    ['é'.repeat(120), 'é'.repeat(80)],
    // 80 characters, never half of one: the host refuses a name that is not whole UTF-8
    [`Prayer ${'🙏'.repeat(40)}`, `Prayer ${'🙏'.repeat(40)}`],
    ['🙏'.repeat(100), '🙏'.repeat(80)],
    [`${'a'.repeat(79)} b`, 'a'.repeat(79)],
  ];
  for (const [title, name] of cases) assert.equal(fileName(title), name, JSON.stringify(title));
});

test('today is the local date, year-month-day', (t) => {
  const cases = [
    [new Date(2025, 2, 7, 0, 5), '2025-03-07'],
    [new Date(2024, 11, 31, 23, 59), '2024-12-31'],
    [new Date(2026, 9, 10, 12, 0), '2026-10-10'],
  ];
  for (const [now, date] of cases) {
    t.mock.timers.enable({ apis: ['Date'], now });
    assert.equal(today(), date);
    t.mock.timers.reset();
  }
});
