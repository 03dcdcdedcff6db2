import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { bookingIds } from '../seed/scenarios/consumer-bookings';
import { serviceIds } from '../seed/scenarios/kiosk-services';
import { startHarness, type Harness } from '../test/harness';
import { TEST_CARDS } from './payments';

let h: Harness;
let cynthia: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  cynthia = (await h.login(personas.consumer)).tokens.accessToken;
});

const tc = (event: string, i: number) => `tc-${event}-${i}`;

const bookTickets = (qty: number, key: string, extra: Record<string, unknown> = {}) =>
  h.call('POST', `/events/${bookingIds.cooking}/bookings`, {
    token: cynthia,
    headers: { 'Idempotency-Key': key },
    body: { tickets: [{ classId: tc(bookingIds.cooking, 0), qty }], provider: 'mpesa', ...extra },
  });

const settle = (kind: string, id: string, outcome: string) =>
  h.call('POST', `/_sandbox/${kind}/${id}/settle`, { body: { outcome } });

describe('experiences', () => {
  it('takes seats only once paid, replays a repeated key and refunds a booking that lost its seats', async () => {
    const first = await bookTickets(6, 'k-1');
    expect(first.status).toBe(201);
    expect(first.body.data).toMatchObject({ status: 'pending_payment', total: 15000 });
    expect(first.body.data.payment).toMatchObject({ mode: 'stk', amount: 15000 });
    const again = await bookTickets(6, 'k-1');
    expect(again.body.data.id).toBe(first.body.data.id);

    // Ten seats are free; a second buyer of six pays first.
    const second = await bookTickets(6, 'k-2');
    await settle('event-bookings', second.body.data.id, 'paid');
    const lost = await settle('event-bookings', first.body.data.id, 'paid');
    expect(lost.body.data).toMatchObject({ status: 'cancelled', refunded: true, qrSvg: null });

    const event = await h.call('GET', `/events/${bookingIds.cooking}`, { token: cynthia });
    expect(event.body.data.ticketClasses[0]).toMatchObject({ capacity: 12, sold: 8 });
    const mine = await h.call('GET', '/consumer/event-bookings', { token: cynthia });
    const won = mine.body.data.find((b: { id: string }) => b.id === second.body.data.id);
    expect(won.status).toBe('confirmed');
    expect(won.qrSvg).toMatch(/^<svg/);
  });

  it('marks a declined payment failed without a refund, and refuses more seats than are left', async () => {
    const booking = await bookTickets(1, 'k-3');
    const declined = await settle('event-bookings', booking.body.data.id, 'declined');
    expect(declined.body.data).toMatchObject({ status: 'failed', refunded: false });
    const tooMany = await bookTickets(11, 'k-4');
    expect(tooMany.status).toBe(422);
    const soldOut = await h.call('POST', `/events/${bookingIds.soldOut}/bookings`, {
      token: cynthia,
      body: { tickets: [{ classId: tc(bookingIds.soldOut, 0), qty: 1 }] },
    });
    expect(soldOut.body.validationErrors ?? soldOut.body.errors ?? soldOut.body).toBeTruthy();
    expect(soldOut.status).toBe(422);
  });

  it('checks the first payment of a booking paid in bits', async () => {
    const body = (firstPayment: number) => ({
      tickets: [{ classId: tc(bookingIds.safari, 0), qty: 1 }],
      installment: true,
      firstPayment,
    });
    const low = await h.call('POST', `/events/${bookingIds.safari}/bookings`, {
      token: cynthia,
      body: body(449),
    });
    expect(low.status).toBe(422);
    const fine = await h.call('POST', `/events/${bookingIds.safari}/bookings`, {
      token: cynthia,
      body: body(450),
    });
    expect(fine.body.data.payment.amount).toBe(450);
  });
});

describe('extras', () => {
  it('offers collected and delivered extras, charges the collected ones with the booking and refuses the rest', async () => {
    const offers = await h.call('GET', `/add-ons/event/${bookingIds.safari}`, { token: cynthia });
    expect(
      offers.body.data.map((o: { id: string; fulfilment: string }) => [o.id, o.fulfilment]),
    ).toEqual([
      ['ba-safari-lunch', 'collect_at_venue'],
      ['ba-safari-binoculars', 'collect_at_venue'],
      ['ba-safari-socks', 'delivered'],
    ]);
    expect(offers.body.data[2]).toMatchObject({ itemId: 'hq-sports-socks', moq: 3, price: 150 });
    const book = (addOns: unknown[], key: string) =>
      h.call('POST', `/events/${bookingIds.safari}/bookings`, {
        token: cynthia,
        headers: { 'Idempotency-Key': key },
        body: { tickets: [{ classId: tc(bookingIds.safari, 0), qty: 1 }], addOns },
      });
    const withLunch = await book([{ addOnId: 'ba-safari-lunch', qty: 2 }], 'x-1');
    expect(withLunch.status).toBe(201);
    const ticket = (await h.call('GET', `/events/${bookingIds.safari}`, { token: cynthia })).body
      .data.ticketClasses[0].price;
    expect(withLunch.body.data).toMatchObject({
      total: ticket + 1300,
      addOns: [{ addOnId: 'ba-safari-lunch', name: 'Packed lunch', qty: 2 }],
    });
    for (const [addOns, key] of [
      [[{ addOnId: 'ba-safari-socks', qty: 3 }], 'x-2'],
      [[{ addOnId: 'ba-cottage-breakfast', qty: 1 }], 'x-3'],
      [[{ addOnId: 'ba-safari-lunch', qty: 0 }], 'x-4'],
    ] as const) {
      expect((await book([...addOns], key)).status).toBe(422);
    }
    const stay = await h.call('POST', `/hotels/${bookingIds.cottage}/bookings`, {
      token: cynthia,
      body: {
        checkIn: '2031-05-01T00:00:00.000Z',
        checkOut: '2031-05-03T00:00:00.000Z',
        guests: 2,
        rooms: [{ roomTypeId: `rt-${bookingIds.cottage}-1`, qty: 1 }],
        addOns: [{ addOnId: 'ba-cottage-breakfast', qty: 1 }],
      },
    });
    expect(stay.body.data).toMatchObject({ totalAmount: 24000 + 1200 });
  });
});

describe('stays', () => {
  it('counts nights, books rooms and hides a confirmed room from availability', async () => {
    const checkIn = '2031-03-01T00:00:00.000Z';
    const checkOut = '2031-03-04T00:00:00.000Z';
    const room = `rt-${bookingIds.cottage}-1`;
    const booking = await h.call('POST', `/hotels/${bookingIds.cottage}/bookings`, {
      token: cynthia,
      body: { checkIn, checkOut, guests: 4, rooms: [{ roomTypeId: room, qty: 1 }] },
    });
    expect(booking.body.data).toMatchObject({ totalAmount: 36000, status: 'pending_payment' });
    await settle('hotel-bookings', booking.body.data.id, 'paid');
    const avail = await h.call(
      'GET',
      `/hotels/${bookingIds.cottage}/availability?checkIn=${checkIn}&checkOut=${checkOut}`,
      { token: cynthia },
    );
    expect(avail.body.data).toContainEqual({ roomTypeId: room, available: 0 });
    const short = await h.call('POST', `/hotels/${bookingIds.loft}/bookings`, {
      token: cynthia,
      body: {
        checkIn,
        checkOut: '2031-03-02T00:00:00.000Z',
        guests: 1,
        rooms: [{ roomTypeId: `rt-${bookingIds.loft}-0`, qty: 1 }],
      },
    });
    expect(short.status).toBe(422);
  });
});

describe('services', () => {
  it('offers free slots inside opening hours, holds one, and keeps credit when cancelled', async () => {
    const days = (
      await h.call('GET', `/services/${serviceIds.screenRepair}/availability?days=14`, {
        token: cynthia,
      })
    ).body.data.days;
    expect(days).toHaveLength(14);
    const slot = days.flatMap((d: { slots: unknown[] }) => d.slots)[0];
    const quote = (
      await h.call('GET', `/services/${serviceIds.screenRepair}/quote`, { token: cynthia })
    ).body.data;
    expect(quote).toMatchObject({
      depositPercent: 30,
      deposit: 450,
      payable: 450,
      balanceDue: 1050,
    });
    const booked = await h.call('POST', `/services/${serviceIds.screenRepair}/bookings`, {
      token: cynthia,
      body: { startsAt: slot.startsAt, note: 'Cracked' },
    });
    expect(booked.body.data).toMatchObject({ status: 'held', payable: 450 });
    const taken = await h.call('POST', `/services/${serviceIds.screenRepair}/bookings`, {
      token: cynthia,
      body: { startsAt: slot.startsAt },
    });
    expect(taken.status).toBe(422);
    await settle('service-bookings', booked.body.data.id, 'paid');
    const cancelled = await h.call('POST', `/services/bookings/${booked.body.data.id}/cancel`, {
      token: cynthia,
      body: {},
    });
    expect(cancelled.body.data).toMatchObject({ status: 'cancelled', cancellationFee: 13.5 });
    expect(cancelled.body.data.creditAmount).toBe(436.5);
    const next = (
      await h.call('GET', `/services/${serviceIds.screenRepair}/quote`, { token: cynthia })
    ).body.data;
    expect(next).toMatchObject({ creditApplied: 436.5, payable: 13.5 });
  });
});

describe('causes', () => {
  it('activates a paid donation and counts the cause once; a declined one fails', async () => {
    const donate = (amount: number) =>
      h.call('POST', `/causes/${bookingIds.waterTank}/subscribe`, {
        token: cynthia,
        body: { amount, frequency: 'one_time', payWith: 'mpesa', provider: 'mpesa' },
      });
    expect((await donate(150)).status).toBe(422);
    const paid = await donate(500);
    await settle('cause-subscriptions', paid.body.data.id, 'paid');
    const declined = await donate(300);
    const failed = await settle('cause-subscriptions', declined.body.data.id, 'declined');
    expect(failed.body.data.status).toBe('failed');
    const supported = await h.call('GET', '/consumer/supported-causes', { token: cynthia });
    expect(supported.body.data.map((c: { id: string }) => c.id)).toContain(bookingIds.waterTank);
    const me = await h.call('GET', '/consumer/profile', { token: cynthia });
    expect(me.body.data.causesSupported).toBe(3);
    const cause = await h.call('GET', `/causes/${bookingIds.waterTank}`, { token: cynthia });
    expect(cause.body.data).toMatchObject({ raised: 58500, _count: { subscriptions: 1 } });
  });
});

describe('card payments', () => {
  const charge = (paymentId: string, pan: string) =>
    h.call('POST', `/payments/${paymentId}/card`, {
      token: cynthia,
      headers: { 'Idempotency-Key': `charge-${paymentId}` },
      body: { card: { pan, cvc: '123', expiryMonth: 12, expiryYear: 2040 } },
    });
  const statusIn = async (path: string, id: string) =>
    (await h.call('GET', path, { token: cynthia })).body.data.find(
      (r: { id: string }) => r.id === id,
    )?.status;

  it('settles a booking or donation when its card charge lands, never when the list is read', async () => {
    const tickets = await bookTickets(1, 'k-card', { payWith: 'card' });
    const paymentId = tickets.body.data.payment.paymentId as string;
    expect(tickets.body.data.payment.mode).toBe('card');
    expect(await statusIn('/consumer/event-bookings', tickets.body.data.id)).toBe(
      'pending_payment',
    );
    expect((await charge(paymentId, TEST_CARDS.approved)).body.data.status).toBe('completed');
    expect(await statusIn('/consumer/event-bookings', tickets.body.data.id)).toBe('confirmed');

    const donation = await h.call('POST', `/causes/${bookingIds.waterTank}/subscribe`, {
      token: cynthia,
      body: { amount: 500, frequency: 'one_time', payWith: 'card', provider: 'mpesa' },
    });
    await charge(donation.body.data.payment.paymentId, TEST_CARDS.declined);
    expect(await statusIn('/consumer/cause-subscriptions', donation.body.data.id)).toBe('failed');
  });
});
