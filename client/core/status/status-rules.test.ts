import { describe, expect, it } from 'vitest';
import {
  downloadPath,
  footerText,
  headerSubtitle,
  itemAction,
  itemLine,
  needsMore,
  panesOf,
  toggledLike,
} from './status-rules';
import type { FeedReel, StatusItem, StatusPost } from './status-types';

const item = (over: Partial<StatusItem> = {}): StatusItem => ({
  id: 'i1',
  name: 'Pilau',
  price: 450,
  cta: 'buy',
  inStock: true,
  maxQty: null,
  ...over,
});

const kes = (n: number) => `KES ${n}`;

describe('the item bar', () => {
  it.each([
    ['a buyable item', item(), 0, { kind: 'buy' }],
    [
      'one already in the cart',
      item({ maxQty: 5 }),
      2,
      { kind: 'stepper', quantity: 2, plusDisabled: false },
    ],
    [
      'one at its limit',
      item({ maxQty: 2 }),
      2,
      { kind: 'stepper', quantity: 2, plusDisabled: true },
    ],
    ['a sold-out item', item({ inStock: false }), 0, { kind: 'sold-out' }],
    ['an item with options', item({ hasOptions: true }), 0, { kind: 'open', label: 'Choose' }],
    // Buying at "Price on request" would put it in the cart at 0.
    ['an item without a price', item({ price: null }), 0, { kind: 'open', label: 'View item' }],
    [
      'an item with a price that is not a number',
      item({ price: 'ask' }),
      0,
      { kind: 'open', label: 'View item' },
    ],
    ['a deal', item({ cta: 'view_deal' }), 0, { kind: 'open', label: 'See deal' }],
    ['a stay', item({ cta: 'view_stay' }), 0, { kind: 'open', label: 'View stay' }],
    ['an experience', item({ cta: 'view_experience' }), 0, { kind: 'open', label: 'Get tickets' }],
  ])('%s', (_, it_, inCart, action) => {
    expect(itemAction(it_, inCart)).toEqual(action);
  });

  it.each([
    [item({ maxQty: 3, moq: 2 }), 'KES 450 · only 3 left · min 2'],
    [item({ inStock: false, maxQty: 0 }), 'KES 450 · out of stock'],
    [item({ price: null }), 'Price on request'],
    [
      item({ price: '1500', priceFrom: true, cta: 'view_experience', venue: 'Langata', moq: 4 }),
      'from KES 1500 · Langata',
    ],
  ])('%j reads "%s"', (it_, line) => {
    expect(itemLine(it_, kes)).toBe(line);
  });
});

describe('likes', () => {
  it.each([
    [
      { liked: false, likes: 0 },
      { liked: true, likes: 1 },
    ],
    [
      { liked: true, likes: 5 },
      { liked: false, likes: 4 },
    ],
    // A count the platform had already lost never goes below 0.
    [
      { liked: true, likes: 0 },
      { liked: false, likes: 0 },
    ],
  ])('%j becomes %j', (before, after) => {
    expect(toggledLike(before)).toEqual(after);
  });
});

describe('paging', () => {
  it('asks a feed of 10 reels for more from the eighth on', () => {
    expect([6, 7, 8, 9].map((i) => needsMore(i, 10))).toEqual([false, true, true, true]);
  });

  it('writes the footer for one pane and for many', () => {
    expect(footerText(1, 3, true, 0, 1)).toBe('2 / 3 · ← →');
    expect(footerText(0, 1, false, 2, 9)).toBe('1 / 1 · swipe · ↕ 3 of 9');
    expect(footerText(0, 0, true, 0, 2)).toBe('↕ 1 of 2');
  });

  it('makes one pane per reel and fetches an outlet’s or an item’s posts', () => {
    const cover = { id: 'c' } as StatusPost;
    const reels = [
      { key: 'o', reel: { kind: 'outlet', id: 'k1' }, cover, title: 'Duka' },
      { key: 's', reel: { kind: 'stay', id: 'h1' }, cover, title: 'Loft' },
    ] as FeedReel[];
    const panes = panesOf({ type: 'feed', reels, start: 0 });
    expect(panes.map((p) => [p.fetch, p.titleNamesSeller])).toEqual([
      [{ type: 'outlet', kioskId: 'k1' }, true],
      [{ type: 'subject', subject: 'stay', id: 'h1' }, false],
    ]);
  });
});

describe('the header and saving', () => {
  const post = {
    id: 'p',
    subject: 'outlet_product',
    outlet: {
      id: 'k',
      name: 'Mama Oliech',
      outletCategory: { id: 1, code: 'r', name: 'Restaurant', icon: '🍽️' },
    },
    item: item(),
    expiresAt: '2026-01-01T05:00:00Z',
  } as StatusPost;
  const now = Date.parse('2026-01-01T00:00:00Z');

  it('names what the seller is when the title names the seller, else the seller', () => {
    const [outletPane] = panesOf({ type: 'outlet', kioskId: 'k' });
    expect(headerSubtitle(outletPane, post, [], now)).toBe('Restaurant · 5h left');
    const [reelPane] = panesOf({ type: 'reel', posts: [post], title: 'Pilau' });
    expect(headerSubtitle(reelPane, post, [], now)).toBe('Mama Oliech · 5h left');
  });

  it.each([
    ['/v1/status/p/download', '/status/p/download'],
    ['/status/p/download', '/status/p/download'],
  ])('fetches %s as %s', (url, path) => {
    expect(downloadPath(url)).toBe(path);
  });
});
