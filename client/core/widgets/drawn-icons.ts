import { createLucideIcon } from 'lucide-react';

// The few icons the line-icon library has no fitting drawing for, drawn on the same 24-unit grid
// with the same stroke so they sit among the others unnoticed.

export const Tuktuk = createLucideIcon('tuktuk', [
  ['path', { d: 'M4 17H3V9a4 4 0 0 1 4-4h8l4 5h1a2 2 0 0 1 2 2v5h-2', key: 'body' }],
  ['path', { d: 'M12 5v5h7', key: 'cab' }],
  ['path', { d: 'M8 17h8', key: 'sill' }],
  ['circle', { cx: '6', cy: '17', r: '2', key: 'rear' }],
  ['circle', { cx: '18', cy: '17', r: '2', key: 'front' }],
]);

export const Pickup = createLucideIcon('pickup', [
  [
    'path',
    { d: 'M4.5 17H3a1 1 0 0 1-1-1v-4l3-5h6v5h10a1 1 0 0 1 1 1v3a1 1 0 0 1-1 1h-1.5', key: 'body' },
  ],
  ['path', { d: 'M8.5 17h7', key: 'sill' }],
  ['path', { d: 'M2 12h9', key: 'window' }],
  ['circle', { cx: '6.5', cy: '17', r: '2', key: 'rear' }],
  ['circle', { cx: '17.5', cy: '17', r: '2', key: 'front' }],
]);

export const Lorry = createLucideIcon('lorry', [
  ['rect', { x: '1', y: '4', width: '13', height: '11', rx: '1', key: 'box' }],
  ['path', { d: 'M14 8h4l4 4v4a1 1 0 0 1-1 1h-1', key: 'cab' }],
  ['path', { d: 'M1 15v1a1 1 0 0 0 1 1h1', key: 'tail' }],
  ['path', { d: 'M9 17h6', key: 'sill' }],
  ['circle', { cx: '5', cy: '17', r: '2', key: 'rear' }],
  ['circle', { cx: '17', cy: '17', r: '2', key: 'front' }],
]);

export const MoneyBag = createLucideIcon('money-bag', [
  ['path', { d: 'M9 3h6l-1.5 4h-3z', key: 'knot' }],
  [
    'path',
    {
      d: 'M10.5 7C6.5 9 4 13 4 16.5A4.5 4.5 0 0 0 8.5 21h7a4.5 4.5 0 0 0 4.5-4.5C20 13 17.5 9 13.5 7',
      key: 'bag',
    },
  ],
  ['path', { d: 'M14 11.5h-2.75a1.25 1.25 0 0 0 0 2.5h1.5a1.25 1.25 0 0 1 0 2.5H10', key: 's' }],
  ['path', { d: 'M12 10v1.5M12 16.5V18', key: 'bar' }],
]);

export const Free = createLucideIcon('free', [
  ['rect', { x: '2', y: '6', width: '20', height: '12', rx: '2', key: 'ticket' }],
  ['ellipse', { cx: '12', cy: '12', rx: '2.5', ry: '3.5', key: 'zero' }],
  ['path', { d: 'M6 10v4M18 10v4', key: 'marks' }],
]);

export const MobileMoney = createLucideIcon('mobile-money', [
  ['rect', { x: '2', y: '2', width: '11', height: '20', rx: '2', key: 'phone' }],
  ['path', { d: 'M7.5 18h.01', key: 'button' }],
  ['circle', { cx: '17', cy: '12', r: '5', key: 'coin' }],
  ['path', { d: 'M17 10v4', key: 'mark' }],
]);

export const Postbox = createLucideIcon('postbox', [
  ['path', { d: 'M5 21V9a7 7 0 0 1 14 0v12', key: 'pillar' }],
  ['path', { d: 'M3 21h18', key: 'base' }],
  ['path', { d: 'M9 9h6', key: 'slot' }],
  ['path', { d: 'M10 14h4', key: 'plate' }],
]);

// The three status dots are one filled disc; the style sheet colours each one.
export const Dot = createLucideIcon('dot', [
  ['circle', { cx: '12', cy: '12', r: '5', fill: 'currentColor', key: 'disc' }],
]);
