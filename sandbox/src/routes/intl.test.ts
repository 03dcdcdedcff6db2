import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { intlSeeds } from '../seed/scenarios/intl';
import { startHarness, type Harness } from '../test/harness';
import { invoiceAmounts, isWebAddress } from './intl';

let h: Harness;
let token: string;

beforeEach(async () => {
  h = await startHarness();
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const BUY = {
  shoppingPlatformId: 'pl-amazon-us',
  productUrl: 'https://www.amazon.com/dp/B0TEST',
  destNeighborhoodId: 'nb-kilimani',
  deliveryAddress: 'Rose Court 4B',
};

const QUOTE = {
  countryId: 'ic-us',
  originNeighborhoodId: 'nb-kilimani',
  serviceTierId: 'tier-standard',
  weight: 2,
  serviceTypeCode: 'small',
};

function sendAbroad(quote: { quoteId: string; partner: { id: string } }, change = {}) {
  return {
    quoteId: quote.quoteId,
    partnerId: quote.partner.id,
    countryId: 'ic-us',
    recipientName: 'Joy Otieno',
    recipientPhone: '+14155550123',
    recipientEmail: 'joy@example.com',
    recipientAddress: '1 Main St, Springfield, IL 62701',
    contentsDescription: '2 kg coffee beans',
    originNeighborhoodId: 'nb-kilimani',
    originAddress: 'Blue gate',
    dropoffMode: 'agent_pickup',
    serviceTypeCode: 'small',
    weight: 2,
    legalityConfirmed: true,
    containsBatteries: false,
    ...change,
  };
}

describe('international rules', () => {
  it.each([
    ['https://www.amazon.com/dp/B0X', true],
    ['http://ebay.com/itm/1', true],
    ['https://www.amazon.com/dp/B0X extra', false],
    ['ftp://example.com/file', false],
    ['javascript:alert(1)', false],
    ['www.amazon.com/dp/B0X', false],
  ])('%s is a product address: %s', (value, expected) => {
    expect(isWebAddress(value)).toBe(expected);
  });

  it('prices an invoice with the forex surcharge on the foreign part only', () => {
    expect(invoiceAmounts('buy_for_me', 1000, 2)).toEqual({
      productCost: 6500,
      intlDeliveryCost: 2000,
      localDeliveryCost: 350,
      forexSurcharge: 213,
      total: 9063,
    });
    // Sent abroad: nothing bought and the local leg was paid at booking.
    expect(invoiceAmounts('send_abroad', 1000, 1.5).localDeliveryCost).toBe(0);
  });
});

describe('requests', () => {
  it('takes a buy-for-me request and refuses a product address that is not a web page', async () => {
    const bad = await h.call('POST', '/intl/requests/buy', {
      token,
      headers: { 'Idempotency-Key': 'buy-0' },
      body: { ...BUY, productUrl: 'https://amazon.com/a b', deliveryAddress: ' ' },
    });
    expect(bad.status).toBe(422);
    expect(bad.body.errors).toEqual([
      'Paste the product’s web address, starting with http:// or https://.',
      'Add the delivery address / directions.',
    ]);

    const headers = { 'Idempotency-Key': 'buy-1' };
    const first = await h.call('POST', '/intl/requests/buy', { token, headers, body: BUY });
    expect(first.status).toBe(201);
    expect(first.body.data).toMatchObject({
      type: 'buy_for_me',
      status: 'requested',
      shoppingPlatform: { name: 'Amazon' },
      country: { name: 'United States' },
      logisticsCompany: { name: 'Atlantic Cargo Link' },
    });
    const again = await h.call('POST', '/intl/requests/buy', { token, headers, body: BUY });
    expect(again.body.data.code).toBe(first.body.data.code);
    const list = await h.call('GET', '/intl/requests', { token });
    expect(
      list.body.data.filter((r: { code: string }) => r.code === first.body.data.code),
    ).toHaveLength(1);
  });

  it('takes a send-to-me request with an e-mail or a phone, and names the chosen warehouse', async () => {
    const base = {
      senderName: 'Grace',
      countryId: 'ic-us',
      destNeighborhoodId: 'nb-kilimani',
      deliveryAddress: 'Rose Court',
    };
    const none = await h.call('POST', '/intl/requests/send', {
      token,
      headers: { 'Idempotency-Key': 'send-0' },
      body: { ...base, intlWarehouseId: 'iw-heathrow' },
    });
    expect(none.body.errors).toEqual([
      'Give the sender’s e-mail or phone number.',
      'That warehouse is not in the country they are sending from.',
    ]);
    const sent = await h.call('POST', '/intl/requests/send', {
      token,
      headers: { 'Idempotency-Key': 'send-1' },
      body: { ...base, senderPhone: '+14155550123', intlWarehouseId: 'iw-houston' },
    });
    expect(sent.status).toBe(201);
    expect(sent.body.data).toMatchObject({
      type: 'send_to_me',
      senderName: 'Grace',
      intlWarehouse: { name: 'Houston hub', address: '8800 Harwin Dr, Houston, TX 77036' },
    });
  });

  it('books a parcel abroad: the local leg is a paid parcel to the processing centre', async () => {
    const quote = await h.call('POST', '/intl/send-abroad/quote', { token, body: QUOTE });
    expect(quote.status).toBe(200);
    expect(quote.body.data).toMatchObject({
      partner: { id: 'ip-atlantic', name: 'Atlantic Cargo Link' },
      processingCentre: { neighborhood: 'Westlands', address: 'Mpaka Rd, Unit 7' },
    });
    // China's partner has no processing centre here.
    const china = await h.call('POST', '/intl/send-abroad/quote', {
      token,
      body: { ...QUOTE, countryId: 'ic-cn' },
    });
    expect(china.status).toBe(422);

    // "+", a non-zero digit and 6 to 14 more: five more is one short, six is enough.
    const short = await h.call('POST', '/intl/requests/send-abroad', {
      token,
      headers: { 'Idempotency-Key': 'abroad-0' },
      body: sendAbroad(quote.body.data, { recipientPhone: '+141555', recipientEmail: 'joy@x' }),
    });
    expect(short.body.errors).toEqual([
      'Enter the recipient’s phone with its country code, for example +14155550123.',
      'Enter the recipient’s e-mail address.',
    ]);
    const booked = await h.call('POST', '/intl/requests/send-abroad', {
      token,
      headers: { 'Idempotency-Key': 'abroad-1' },
      body: sendAbroad(quote.body.data, { recipientPhone: '+1415555' }),
    });
    expect(booked.status).toBe(201);
    const { localParcelBooking, code } = booked.body.data;
    expect(localParcelBooking).toMatchObject({ price: quote.body.data.price });
    expect(localParcelBooking.pickupPin).toMatch(/^\d{4}$/);
    const tracked = await h.call('GET', `/parcels/${localParcelBooking.trackingCode}`, { token });
    expect(tracked.body.data).toMatchObject({
      status: 'awaiting_pickup',
      destNeighborhood: { name: 'Westlands' },
    });
    // A quote books one parcel.
    const twice = await h.call('POST', '/intl/requests/send-abroad', {
      token,
      headers: { 'Idempotency-Key': 'abroad-2' },
      body: sendAbroad(quote.body.data),
    });
    expect(twice.body.errors).toEqual(['That quote was already booked — get a new quote.']);

    const invoice = await h.call('POST', `/_sandbox/intl/requests/${code}/invoice`);
    expect(invoice.body.data).toMatchObject({
      productCost: 0,
      localDeliveryCost: 0,
      status: 'pending',
    });
  });
});

describe('invoices', () => {
  it('is paid by the chosen means and settled by the control', async () => {
    const early = await h.call(
      'POST',
      `/_sandbox/intl/invoices/${intlSeeds.pendingInvoice}/settle`,
    );
    expect(early.status).toBe(409);

    const list = await h.call('GET', '/intl/invoices', { token });
    const pending = list.body.data.find(
      (i: { code: string }) => i.code === intlSeeds.pendingInvoice,
    );
    expect(pending.request).toMatchObject({ code: intlSeeds.invoicedRequest, type: 'buy_for_me' });

    const paybill = await h.call('POST', `/intl/invoices/${pending.id}/pay`, {
      token,
      body: { payMode: 'paybill' },
    });
    expect(paybill.body.data).toMatchObject({
      mode: 'paybill',
      account: intlSeeds.pendingInvoice,
      amount: pending.total,
    });
    const stk = await h.call('POST', `/intl/invoices/${pending.id}/pay`, {
      token,
      body: { payMode: 'stk' },
    });
    expect(stk.body.data).toMatchObject({ mode: 'stk', phone: personas.consumer.phone });

    const settled = await h.call(
      'POST',
      `/_sandbox/intl/invoices/${intlSeeds.pendingInvoice}/settle`,
    );
    expect(settled.body.data.status).toBe('paid');
    const requests = await h.call('GET', '/intl/requests', { token });
    const request = requests.body.data.find(
      (r: { code: string }) => r.code === intlSeeds.invoicedRequest,
    );
    expect(request).toMatchObject({ status: 'paid', invoice: { status: 'paid' } });
    const again = await h.call('POST', `/intl/invoices/${pending.id}/pay`, {
      token,
      body: { payMode: 'card' },
    });
    expect(again.status).toBe(409);
  });

  it('keeps another customer’s invoice out of reach', async () => {
    const other = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const answer = await h.call('POST', `/intl/invoices/${intlSeeds.pendingInvoice}/pay`, {
      token: other,
      body: { payMode: 'stk' },
    });
    expect(answer.status).toBe(403);
  });
});
