import {
  BUY_LINK_KEY,
  SHARED_LINK_KEY,
  SHARED_REF_KEY,
  SHARED_STATUS_KEY,
  captureStartPageLinks,
  clearReferralCode,
  isValidId,
  onLinkArrived,
  peekPendingPurchase,
  peekReferralCode,
  routeLink,
  takePendingPurchase,
  takeSharedLink,
  takeSharedStatus,
} from './link-router';

function stored(key: string) {
  return sessionStorage.getItem(key);
}

describe('isValidId', () => {
  it.each([
    ['abc123', true],
    ['abc-123456', true],
    ['A'.repeat(64), true],
    ['ab', false], // too short
    ['abc12', false],
    ['A'.repeat(65), false],
    ['abc_123', false], // underscore is not allowed
    ['abc 123', false],
    ['ábc123', false],
  ])('%s → %s', (value, valid) => {
    expect(isValidId(value)).toBe(valid);
  });
});

describe('routeLink', () => {
  it('stores the shared deal and the referral code in capitals', () => {
    routeLink('tawindo://open?deal=abc123&ref=friend1');
    expect(takeSharedLink()).toEqual({ kind: 'deal', id: 'abc123' });
    expect(peekReferralCode()).toBe('FRIEND1');
  });

  it('stores nothing for an id that is too short', () => {
    routeLink('tawindo://open?deal=ab');
    expect(stored(SHARED_LINK_KEY)).toBeNull();
  });

  it('takes the first valid kind in its fixed order', () => {
    routeLink('tawindo://open?outlet=outlet-77&deal=deal-42');
    expect(takeSharedLink()).toEqual({ kind: 'deal', id: 'deal-42' });
  });

  it('skips an invalid kind and goes on to the next one', () => {
    routeLink('tawindo://open?deal=x!&stay=stay-001');
    expect(takeSharedLink()).toEqual({ kind: 'stay', id: 'stay-001' });
  });

  it('reads the post id of the hosted status page', () => {
    routeLink('https://tawindo.example/public/status/abc-123456/page/');
    expect(takeSharedStatus()).toBe('abc-123456');
  });

  it('ignores a status page path whose id is not valid', () => {
    routeLink('https://tawindo.example/public/status/a_b/page');
    expect(stored(SHARED_STATUS_KEY)).toBeNull();
  });

  it('stores a pending purchase only for a known item source', () => {
    routeLink('tawindo://open?itemId=p-1&itemSource=warehouse');
    expect(peekPendingPurchase()).toBeNull();
    routeLink('tawindo://open?itemId=p-1&itemSource=local&itemName=%20Maize%20flour%20&kioskId=k9');
    expect(peekPendingPurchase()).toEqual({
      itemId: 'p-1',
      source: 'local',
      name: 'Maize flour',
      kioskId: 'k9',
    });
    routeLink('tawindo://open?itemId=p-2&itemSource=hq');
    expect(takePendingPurchase()).toEqual({ itemId: 'p-2', source: 'hq', name: '', kioskId: null });
    expect(stored(BUY_LINK_KEY)).toBeNull();
  });

  it('keeps only the latest link of each kind', () => {
    routeLink('tawindo://open?deal=first-deal');
    routeLink('tawindo://open?product=second-product');
    expect(takeSharedLink()).toEqual({ kind: 'product', id: 'second-product' });
    expect(takeSharedLink()).toBeNull();
  });

  it('announces captured links, and does nothing for links without a query', () => {
    const arrived = vi.fn();
    const stop = onLinkArrived(arrived);
    routeLink('not a url');
    routeLink('tawindo://open');
    expect(arrived).not.toHaveBeenCalled();
    routeLink('tawindo://open?cause=cause-01');
    expect(arrived).toHaveBeenCalledTimes(1);
    stop();
    routeLink('tawindo://open?cause=cause-02');
    expect(arrived).toHaveBeenCalledTimes(1);
  });
});

describe('taking stored values', () => {
  it.each([
    ['an unknown kind', JSON.stringify({ kind: 'auction', id: 'abc123' })],
    ['an invalid id', JSON.stringify({ kind: 'deal', id: 'a' })],
    ['unreadable text', '{not json'],
  ])('gives nothing for %s but still removes it', (_, record) => {
    sessionStorage.setItem(SHARED_LINK_KEY, record);
    expect(takeSharedLink()).toBeNull();
    expect(stored(SHARED_LINK_KEY)).toBeNull();
  });

  it('peeks without removing, and clears the referral code on request', () => {
    sessionStorage.setItem(SHARED_REF_KEY, 'FRIEND1');
    expect(peekReferralCode()).toBe('FRIEND1');
    expect(peekReferralCode()).toBe('FRIEND1');
    clearReferralCode();
    expect(peekReferralCode()).toBeNull();
  });
});

describe('captureStartPageLinks', () => {
  afterEach(() => window.history.replaceState(null, '', '/'));

  it('cleans the captured parameters from the address and keeps the rest', () => {
    window.history.replaceState(null, '', '/start?deal=abc123&utm=mail');
    captureStartPageLinks();
    expect(window.location.pathname + window.location.search).toBe('/start?utm=mail');
    expect(takeSharedLink()).toEqual({ kind: 'deal', id: 'abc123' });
  });

  it('leaves only the path after a pending purchase', () => {
    window.history.replaceState(null, '', '/start?itemId=p-1&itemSource=hq&utm=mail');
    captureStartPageLinks();
    expect(window.location.pathname + window.location.search).toBe('/start');
  });

  it('leaves an address it captured nothing from untouched', () => {
    window.history.replaceState(null, '', '/start?deal=ab&utm=mail');
    captureStartPageLinks();
    expect(window.location.search).toBe('?deal=ab&utm=mail');
  });
});
