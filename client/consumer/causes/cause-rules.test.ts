import { describe, expect, it } from 'vitest';
import {
  causesCountText,
  donationPoints,
  loveBadge,
  loveCaption,
  nextLevel,
  pointsPer100,
  raisedPercent,
  reportText,
} from './cause-rules';

describe('love badge', () => {
  it.each([
    [0, '', { level: 6, icon: '🌳' }],
    [3, '❤️❤️❤️', { level: 6, icon: '🌳' }],
    [5, '❤️❤️❤️❤️❤️', { level: 6, icon: '🌳' }],
    [7, '🌳', { level: 20, icon: '🌲' }],
    [20, '🌲', { level: 50, icon: '🌳✨' }],
    [50, '🌳✨', { level: 100, icon: '🌍❤️' }],
    [100, '🌍❤️', { level: 250, icon: '🕊️' }],
    [250, '🕊️', { level: 500, icon: '🌟' }],
    [500, '🌟', null],
  ])('%i causes give %s', (n, badge, next) => {
    expect(loveBadge(n)).toBe(badge);
    expect(nextLevel(n)).toEqual(next);
  });

  it('counts causes in the singular for one', () => {
    expect(causesCountText(1)).toBe('1 cause supported');
    expect(causesCountText(2)).toBe('2 causes supported');
  });

  it('lists three page addresses in a caption for five causes', () => {
    const causes = ['A', 'B', 'C', 'D', 'E'].map((name) => ({ id: name.toLowerCase(), name }));
    const caption = loveCaption(causes, (id) => `https://api/p/${id}`, 'https://tawindo.co.ke');
    const lines = caption.split('\n');
    expect(lines[0]).toBe("❤️❤️❤️❤️❤️ I've supported 5 causes with Tawindo!");
    expect(lines.filter((l) => l.startsWith('💚 '))).toHaveLength(5);
    expect(lines.filter((l) => l.includes('https://api/p/'))).toEqual([
      'A: https://api/p/a',
      'B: https://api/p/b',
      'C: https://api/p/c',
    ]);
    expect(lines.slice(-2)).toEqual([
      '…and more in the app.',
      'Get Tawindo → https://tawindo.co.ke',
    ]);
  });
});

describe('cause figures', () => {
  it.each([
    [12000, 10000, 100],
    [96000, 250000, 38],
    [0, 5000, 0],
    [500, 0, null],
    [500, null, null],
  ])('raised %s of %s is %s %', (raised, target, percent) => {
    expect(raisedPercent(raised, target)).toBe(percent);
  });

  it('rounds points per shilling and per 100 shillings', () => {
    expect(pointsPer100(0.1)).toBe(10);
    expect(pointsPer100(0.055)).toBe(6);
    expect(pointsPer100(null)).toBe(0);
    expect(donationPoints(505, 0.1)).toBe(51);
    expect(donationPoints(505, null)).toBe(0);
  });

  it('reads a report’s summary, else its content as JSON', () => {
    expect(reportText({ summary: 'Four laptops' })).toBe('Four laptops');
    expect(reportText({ spent: 3 })).toBe('{"spent":3}');
  });
});
