import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { consumerOrderLists } from '../seed/scenarios/consumer-order-lists';
import { seededParcels } from '../seed/scenarios/parcels';
import { startHarness, type Harness } from '../test/harness';
import { parcelPrice } from './parcels';

let h: Harness;
let token: string;

beforeEach(async () => {
  h = await startHarness();
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const QUOTE = {
  weight: 2,
  serviceTierId: 'tier-standard',
  originNeighborhoodId: 'nb-kilimani',
  destNeighborhoodId: 'nb-westlands',
  packages: [{ serviceTypeCode: 'small', weight: 2, condition: 'fragile' }],
};

async function quote(change: Record<string, unknown> = {}) {
  return h.call('POST', '/parcels/quote', { token, body: { ...QUOTE, ...change } });
}

function booking(quoteId: string) {
  return {
    quoteId,
    receiverName: 'Peter Kamau',
    receiverPhone: '+254711000111',
    originAddress: 'Blue gate',
    originLat: -1.290512,
    originLng: 36.784901,
    destAddress: 'Gate B',
    paymentMethod: 'mpesa',
    packages: QUOTE.packages,
    appearanceDescription: 'brown box',
    legalityConfirmed: true,
    containsBatteries: false,
  };
}

describe('parcel prices', () => {
  it.each([
    // size base + 12/km + 30/kg above 1, times the tier, plus the surcharge on that base.
    [{ sizeBase: 250, km: 0, weight: 1, tierFactor: 1, condition: 'none' }, 250, 0],
    [{ sizeBase: 250, km: 10, weight: 3, tierFactor: 1, condition: 'none' }, 430, 0],
    [{ sizeBase: 250, km: 10, weight: 3, tierFactor: 1.6, condition: 'fragile' }, 688, 103],
    [{ sizeBase: 150, km: 2.5, weight: 0.4, tierFactor: 0.8, condition: 'biohazard' }, 144, 144],
  ])('%o → base %i, handling %i', (input, base, surcharge) => {
    expect(parcelPrice(input)).toEqual({
      base,
      conditionSurcharge: surcharge,
      price: base + surcharge,
    });
  });

  it('quotes by distance, size and tier, and refuses a bad request with every reason', async () => {
    const standard = await quote();
    expect(standard.status).toBe(200);
    const express = await quote({ serviceTierId: 'tier-express' });
    const large = await quote({ packages: [{ ...QUOTE.packages[0], serviceTypeCode: 'large' }] });
    expect(express.body.data.price).toBeGreaterThan(standard.body.data.price);
    expect(large.body.data.price).toBeGreaterThan(standard.body.data.price);
    expect(standard.body.data.breakdown.conditionSurcharge).toBeGreaterThan(0);

    const bad = await quote({ destNeighborhoodId: 'nb-kilimani', weight: 0, serviceTierId: 'x' });
    expect(bad.status).toBe(422);
    expect(bad.body.errors).toEqual([
      'From and To must differ.',
      'Pick a speed.',
      'Enter the weight in kilograms.',
    ]);
  });
});

describe('booking and paying', () => {
  it('books once per key, waits for the prompt, retries a declined one and tracks the parcel', async () => {
    const quoteId = (await quote()).body.data.quoteId as string;
    const headers = { 'Idempotency-Key': 'book-1' };
    const first = await h.call('POST', '/parcels', { token, headers, body: booking(quoteId) });
    expect(first.status).toBe(201);
    const again = await h.call('POST', '/parcels', { token, headers, body: booking(quoteId) });
    expect(again.body).toEqual(first.body);
    const { id, trackingCode, payment } = first.body.data;
    expect(payment).toEqual({
      mode: 'stk',
      phone: personas.consumer.phone,
      amount: expect.any(Number),
    });

    // The same quote cannot be booked twice under another key.
    const twice = await h.call('POST', '/parcels', {
      token,
      headers: { 'Idempotency-Key': 'book-2' },
      body: booking(quoteId),
    });
    expect(twice.status).toBe(409);

    const status = () => h.call('GET', `/parcels/${id}/payment-status`, { token });
    expect((await status()).body.data).toEqual({ paymentStatus: 'pending', booked: false });

    const settle = (outcome: string) =>
      h.call('POST', `/_sandbox/parcels/${trackingCode}/payment`, { body: { outcome } });
    expect((await settle('failed')).status).toBe(200);
    expect((await status()).body.data.paymentStatus).toBe('failed');
    expect((await settle('success')).status).toBe(409);

    const retry = await h.call('POST', `/parcels/${id}/payment/retry`, { token, body: {} });
    expect(retry.body.data.mode).toBe('stk');
    await settle('success');
    const paid = (await status()).body.data;
    expect(paid).toMatchObject({ paymentStatus: 'paid', booked: true, pickup: { offered: true } });
    expect(paid.pickup.pickupPin).toMatch(/^\d{4}$/);

    const tracked = await h.call('GET', `/parcels/${trackingCode.toLowerCase()}`, { token });
    expect(tracked.body.data).toMatchObject({
      trackingCode,
      status: 'awaiting_pickup',
      originNeighborhood: { name: 'Kilimani' },
      destNeighborhood: { name: 'Westlands' },
      lastHandover: { label: 'Booked and paid' },
    });
    const mine = await h.call('GET', '/parcels/mine', { token });
    expect(mine.body.data[0]).toMatchObject({ trackingCode, awaitingRider: true });

    const receipt = await fetch(`${h.base}/parcels/${trackingCode}/receipt`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(receipt.headers.get('content-disposition')).toContain(
      `tawindo-parcel-${trackingCode}.txt`,
    );
    expect(await receipt.text()).toContain('Payment: paid');
  });

  it('refuses a booking without a description, a legal declaration or a kiosk that exists', async () => {
    const quoteId = (await quote()).body.data.quoteId as string;
    const answer = await h.call('POST', '/parcels', {
      token,
      headers: { 'Idempotency-Key': 'bad-1' },
      body: {
        ...booking(quoteId),
        appearanceDescription: ' ',
        legalityConfirmed: false,
        destKioskId: 'org-nowhere',
      },
    });
    expect(answer.status).toBe(422);
    expect(answer.body.errors).toEqual([
      'Pick the kiosk where the recipient collects.',
      'Add a description or a photo of the parcel.',
      'Confirm the contents are legal.',
    ]);
  });
});

describe('seeded parcels and kiosks', () => {
  it('lists what Cynthia sent and received, and hides other senders’ unknown codes', async () => {
    const mine = await h.call('GET', '/parcels/mine', { token });
    expect(mine.body.data.map((p: { trackingCode: string }) => p.trackingCode)).toContain(
      seededParcels.flagged,
    );
    const received = await h.call('GET', '/parcels/received', { token });
    expect(received.body.data).toEqual([
      // Her long-haul outlet order travels as a parcel to her, too.
      expect.objectContaining({
        trackingCode: consumerOrderLists.longHaulParcel,
        senderName: 'Karen Village Bakery',
      }),
      expect.objectContaining({ trackingCode: seededParcels.toCynthia, senderName: 'Hassan Ali' }),
    ]);
    const riding = await h.call('GET', `/parcels/${seededParcels.outForDelivery}`, { token });
    expect(riding.body.data).toMatchObject({ liveTracking: true, rider: { code: 'AG-204' } });
    expect((await h.call('GET', '/parcels/TW-NOPE00', { token })).status).toBe(404);
  });

  it('finds kiosks near a point, nearest first, by name', async () => {
    const near = await h.call(
      'GET',
      '/geo/nearby?type=kiosk&lat=-1.2905&lng=36.7849&radiusKm=25&limit=20',
    );
    expect(near.status).toBe(200);
    const km = near.body.data.map((k: { distanceKm: number }) => k.distanceKm);
    expect(km).toEqual([...km].sort((a, b) => a - b));
    const named = await h.call('GET', '/geo/nearby?type=kiosk&lat=-1.2905&lng=36.7849&q=amina');
    expect(named.body.data.map((k: { name: string }) => k.name)).toEqual(["Amina's Duka"]);
  });
});
