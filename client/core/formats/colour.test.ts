import { describe, expect, it } from 'vitest';
import { textColourOn } from './colour';

describe('textColourOn', () => {
  it.each([
    ['#d4a017', '#000000'], // gold
    ['#8e9aa6', '#000000'], // silver
    ['#b87333', '#000000'], // bronze: black 6.0:1, white 3.5:1
    ['#0c7258', '#ffffff'],
    ['#FFF', '#000000'],
    ['#000', '#ffffff'],
    ['tomato', null],
    ['#12345', null],
    ['', null],
    [null, null],
  ])('on %s writes %s', (background, text) => {
    expect(textColourOn(background)).toBe(text);
  });
});
