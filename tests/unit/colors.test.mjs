import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLORS, cleanColor, isColor, isCustom, nameOf, ownColors, paintOf, remember } from '../../src/js/colors.js';

test('colours are cleaned, told apart and named', () => {
  const cases = [
    // value, cleanColor, isCustom, nameOf
    ['yellow', 'yellow', false, 'Yellow'],
    [' Gray ', 'gray', false, ''],
    ['#A1b2C3', '#a1b2c3', false, ''],
    ['#a1b2c3', '#a1b2c3', true, 'Your color #a1b2c3'],
    ['#abc', null, false, ''],
    ['red', null, false, ''],
    ['', null, false, ''],
    [12, null, false, ''],
    [null, null, false, ''],
  ];
  for (const [value, clean, custom, name] of cases) {
    assert.equal(cleanColor(value), clean, `cleanColor(${value})`);
    assert.equal(isCustom(value), custom, `isCustom(${value})`);
    assert.equal(nameOf(value), name, `nameOf(${value})`);
  }
  assert.deepEqual(COLORS.map(([name]) => name), ['yellow', 'orange', 'pink', 'purple', 'blue', 'green', 'gray']);
  assert.equal(paintOf('green'), 'var(--mark-green)');
  assert.equal(paintOf('#123456'), 'color-mix(in srgb, #123456 var(--custom-mix), transparent)');
});

test('only a known name or #rrggbb is a colour to paint', () => {
  const cases = [
    // value, isColor, paintOf
    ['pink', true, 'var(--mark-pink)'],
    ['#0a0b0c', true, 'color-mix(in srgb, #0a0b0c var(--custom-mix), transparent)'],
    ['Pink', false, 'transparent'],
    ['#0A0B0C', false, 'transparent'],
    ['x); background-image:url(/a.png', false, 'transparent'],
    ['red', false, 'transparent'],
    [undefined, false, 'transparent'],
    [7, false, 'transparent'],
  ];
  for (const [value, known, paint] of cases) {
    assert.equal(isColor(value), known, `isColor(${value})`);
    assert.equal(paintOf(value), paint, `paintOf(${value})`);
  }
});

test('own colours are remembered newest first, four at most, without repeats', () => {
  const list = ['#111111', '#222222', '#333333', '#444444'];
  assert.deepEqual(remember(list, '#333333'), ['#333333', '#111111', '#222222', '#444444']);
  assert.deepEqual(remember(list, '#555555'), ['#555555', '#111111', '#222222', '#333333']);
  assert.equal(remember(list, 'blue'), list);
  assert.deepEqual(remember(undefined, 'blue'), []);
  assert.deepEqual(remember(undefined, '#abcdef'), ['#abcdef']);
});

test('a settings list of own colours that is no list counts as none', () => {
  const cases = [
    // list, remember(list, '#abcdef'), remember(list, 'blue'), ownColors(list)
    [null, ['#abcdef'], [], []],
    ['#123456', ['#abcdef'], [], []],
    [42, ['#abcdef'], [], []],
    [{ 0: '#123456' }, ['#abcdef'], [], []],
    [['#123456', 'x); y', 5, 'blue'], ['#abcdef', '#123456'], ['#123456', 'x); y', 5, 'blue'], ['#123456']],
  ];
  for (const [list, custom, named, own] of cases) {
    const what = JSON.stringify(list);
    assert.deepEqual(remember(list, '#abcdef'), custom, what);
    assert.deepEqual(remember(list, 'blue'), named, what);
    assert.deepEqual(ownColors(list), own, what);
  }
});
