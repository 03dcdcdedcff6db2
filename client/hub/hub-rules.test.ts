import { describe, expect, it } from 'vitest';
import {
  custodyPin,
  dispatchLabel,
  listTotal,
  nextOutcome,
  parcelLine,
  reasonText,
  receiveItems,
  scannedParcel,
  statusText,
  uncheckedCount,
  weightText,
  type ReceiveOutcome,
} from './hub-rules';
import { hubPlaceFor } from './hub-places';

const load = [
  { id: 'p1', trackingCode: 'TW-FLT201' },
  { id: 'p2', trackingCode: 'TW-FLT202' },
];

describe('fleet receiving', () => {
  it('starts unchecked, and four taps after the first come back to "received"', () => {
    let outcome: ReceiveOutcome = nextOutcome(null);
    const seen = [outcome];
    for (let i = 0; i < 4; i += 1) {
      outcome = nextOutcome(outcome);
      seen.push(outcome);
    }
    expect(seen).toEqual(['received', 'missing', 'damaged', 'other', 'received']);
  });

  it('sends nothing while a parcel is unchecked, then every parcel with its outcome', () => {
    expect(uncheckedCount(load, {})).toBe(2);
    expect(receiveItems(load, { p1: 'received' })).toBeNull();
    expect(receiveItems([], {})).toBeNull();
    expect(receiveItems(load, { p2: 'missing', p1: 'received' })).toEqual([
      { parcelId: 'p1', outcome: 'received' },
      { parcelId: 'p2', outcome: 'missing' },
    ]);
  });

  it.each([
    ['TW-FLT202', 'p2'],
    [' tw-flt201 \n', 'p1'],
    ['https://tawindo.co.ke/track/TW-FLT202', 'p2'],
    ['tawindo://parcel?code=TW-FLT201', 'p1'],
    // a code that only contains another's is not that parcel
    ['TW-FLT2011', null],
    ['', null],
  ])('finds the parcel a scanned %j names', (text, id) => {
    expect(scannedParcel(load, text)?.id ?? null).toBe(id);
  });
});

describe('texts', () => {
  it.each([
    ['Load & dispatch', 0, 'Load & dispatch'],
    ['Load & dispatch', 2, 'Load & dispatch 2'],
    ['Dispatch', 3, 'Dispatch 3'],
  ])('%s with %i chosen reads "%s"', (label, n, text) => {
    expect(dispatchLabel(label, n)).toBe(text);
  });

  it('writes statuses capitalised and reasons as their words', () => {
    expect(statusText('awaiting_dispatch')).toBe('Awaiting dispatch');
    expect(statusText('at_node')).toBe('At node');
    expect(reasonText('documentation_missing')).toBe('documentation missing');
  });

  it.each([
    [
      { destNeighborhood: { name: 'Karen' }, currentAgent: { code: 'AG-204' } },
      'Karen · from AG-204 · In transit',
    ],
    [{ destNeighborhood: null, currentAgent: null }, '— · In transit'],
  ])('describes a parcel row', (extra, line) => {
    expect(parcelLine({ id: 'p', trackingCode: 'TW', status: 'in_transit', ...extra })).toBe(line);
  });

  it.each([
    ['12ab34', '1234'],
    ['1234567', '123456'],
    ['4 8 2 1', '4821'],
  ])('keeps the custody PIN %j as %j', (typed, pin) => {
    expect(custodyPin(typed)).toBe(pin);
  });

  it('reads weights and list totals as the API sends them', () => {
    expect(weightText('2.50')).toBe('2.5 kg');
    expect(weightText(null)).toBe('0 kg');
    expect(listTotal({ data: [], meta: { pagination: { total: 7 } } })).toBe(7);
    expect(listTotal({ data: [], total: 3 })).toBe(3);
    expect(listTotal(undefined)).toBe(0);
  });
});

it.each([
  ['parcel', { tab: 'incoming' }],
  ['wallet', { tab: 'home' }],
  ['support', { sub: 'support' }],
  ['order', null],
  [null, null],
])('leads a %s notification to %o', (type, place) => {
  expect(hubPlaceFor({ type })).toEqual(place);
});
