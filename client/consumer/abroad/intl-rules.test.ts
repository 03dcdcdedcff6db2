import { describe, expect, it } from 'vitest';
import type { IntlInvoice, IntlRequest } from './intl-api';
import {
  abroadBookBody,
  abroadBookReady,
  abroadQuoteReady,
  breakdownLines,
  buyReady,
  isAbroadPhone,
  isEmail,
  localLegLine,
  phoneForCountry,
  rateLine,
  requestStatusText,
  requestSummary,
  sendBody,
  startAbroadValues,
  type SendAbroadValues,
} from './intl-rules';

describe('field checks', () => {
  it.each([
    ['a@b.c', true],
    ['joy.otieno@example.co.uk', true],
    ['joy@example', false],
    ['@example.com', false],
    ['joy@.', false],
    ['joyexample.com', false],
  ])('e-mail %j → %s', (text, expected) => {
    expect(isEmail(text)).toBe(expected);
  });

  it.each([
    // "+", a non-zero digit and 6 to 14 more: the boundaries on both sides.
    ['+141555', false],
    ['+1415555', true],
    ['+254712345678', true],
    ['+123456789012345', true],
    ['+1234567890123456', false],
    ['+0415555', false],
    ['14155550', false],
    ['+1 415 555', false],
  ])('recipient phone %j → %s', (text, expected) => {
    expect(isAbroadPhone(text)).toBe(expected);
  });

  it.each([
    ['', '+44', '+44'],
    // Only the first country's code: replaced by the second's.
    ['+1', '+44', '+44'],
    [' +1 ', '+44', '+44'],
    // A typed number stays.
    ['+14155550123', '+44', '+14155550123'],
    ['+12', '+44', '+12'],
  ])('phone %j after choosing %s → %j', (phone, code, expected) => {
    expect(phoneForCountry(phone, code, ['+1', '+44', '+971'])).toBe(expected);
  });
});

describe('requests', () => {
  it.each([
    ['buy_for_me', 'requested', 'Requested'],
    ['send_to_me', 'at_customs', "At your country's customs"],
    ['send_abroad', 'requested', 'Booked — local delivery to the processing centre underway'],
    ['send_abroad', 'invoiced', 'Invoice ready — settle it and your parcel ships'],
    ['buy_for_me', 'delivered', 'Delivered 🎉'],
    ['send_abroad', 'delivered', 'Delivered to your recipient 🎉'],
    // Statuses the table does not name are shown as they come.
    ['send_abroad', 'order_placed', 'order_placed'],
    ['buy_for_me', 'lost_in_space', 'lost_in_space'],
  ])('%s in %s reads %j', (type, status, text) => {
    expect(requestStatusText(type, status)).toBe(text);
  });

  it('summarises each kind and names the local leg of a parcel sent abroad', () => {
    const base = {
      id: 'r',
      code: 'IR-1',
      status: 'requested',
      country: { name: 'United States' },
      logisticsCompany: { name: 'Atlantic' },
    };
    expect(requestSummary({ ...base, type: 'buy_for_me', shoppingPlatform: null })).toBe(
      'Store · United States · Atlantic',
    );
    expect(requestSummary({ ...base, type: 'send_to_me', senderName: 'Grace' })).toBe(
      'From Grace · United States · Atlantic',
    );
    const abroad: IntlRequest = {
      ...base,
      type: 'send_abroad',
      recipientName: 'Joy',
      localParcel: { trackingCode: 'TW-ABC123' },
      dropoffMode: 'kiosk_dropoff',
      dropoffKiosk: null,
    };
    expect(requestSummary(abroad)).toBe('To Joy · United States · Atlantic');
    expect(localLegLine(abroad)).toBe('Local leg: TW-ABC123 · drop-off at kiosk');
    expect(localLegLine({ ...abroad, dropoffMode: 'agent_pickup' })).toBe(
      'Local leg: TW-ABC123 · agent pickup',
    );
  });
});

describe('invoices', () => {
  it('lists only the lines that are not zero', () => {
    const invoice: IntlInvoice = {
      id: 'i',
      code: 'INV-1',
      status: 'pending',
      productCost: '0',
      intlDeliveryCost: 5100,
      localDeliveryCost: '350.00',
      forexSurcharge: 0,
      total: 5450,
      fxRate: 163.2,
      currency: 'GBP',
    };
    expect(breakdownLines(invoice)).toEqual([
      { label: 'International delivery', amount: 5100 },
      { label: 'Local delivery', amount: 350 },
    ]);
    expect(rateLine(invoice)).toBe('Converted at 163.2 KES/GBP');
  });
});

describe('send abroad', () => {
  const filled: SendAbroadValues = {
    ...startAbroadValues(),
    countryId: 'ic-us',
    areaId: 'nb-kilimani',
    tierId: 'tier-standard',
    recipientName: ' Joy ',
    recipientPhone: '+14155550123',
    recipientEmail: 'joy@example.com',
    recipientAddress: '1 Main St',
    contents: 'coffee',
    legal: true,
  };

  it('prices only with a country, an area, a speed, a weight and a way in', () => {
    expect(abroadQuoteReady(filled)).toBe(true);
    expect(abroadQuoteReady({ ...filled, weight: '0' })).toBe(false);
    expect(abroadQuoteReady({ ...filled, mode: 'kiosk_dropoff' })).toBe(false);
    expect(abroadQuoteReady({ ...filled, mode: 'kiosk_dropoff', kioskId: 'k1' })).toBe(true);
  });

  it('books only with the recipient complete and the contents declared legal', () => {
    expect(abroadBookReady(filled)).toBe(true);
    expect(abroadBookReady({ ...filled, recipientPhone: '+141555' })).toBe(false);
    expect(abroadBookReady({ ...filled, recipientEmail: 'joy@example' })).toBe(false);
    expect(abroadBookReady({ ...filled, legal: false })).toBe(false);
  });

  it('sends the pin rounded for agent pickup, the kiosk for drop-off, and no empty extras', () => {
    const quote = { quoteId: 'q1', price: 400, partner: { id: 'p1', name: 'Atlantic' } };
    const pickup = abroadBookBody(filled, quote, { lat: -1.29051234, lng: 36.78490167 }, null);
    expect(pickup).toMatchObject({
      quoteId: 'q1',
      partnerId: 'p1',
      recipientName: 'Joy',
      dropoffMode: 'agent_pickup',
      originLat: -1.290512,
      originLng: 36.784902,
    });
    expect(pickup).not.toHaveProperty('originAddress');
    expect(pickup).not.toHaveProperty('condition');
    expect(pickup).not.toHaveProperty('dropoffKioskId');
    const dropoff = abroadBookBody(
      { ...filled, mode: 'kiosk_dropoff', kioskId: 'k1', condition: 'fragile' },
      quote,
      { lat: -1.29, lng: 36.78 },
      '/v1/media/photos/a.jpg',
    );
    expect(dropoff).toMatchObject({
      dropoffKioskId: 'k1',
      condition: 'fragile',
      imageUrl: '/v1/media/photos/a.jpg',
    });
    expect(dropoff).not.toHaveProperty('originLat');
  });
});

describe('buy for me and send to me', () => {
  it('asks for a platform, a web address, an area and an address', () => {
    const v = {
      platformId: 'pl',
      productUrl: ' https://a.com/x ',
      areaId: 'nb',
      address: 'Gate',
    };
    expect(buyReady(v)).toBe(true);
    expect(buyReady({ ...v, address: '  ' })).toBe(false);
    expect(buyReady({ ...v, productUrl: 'https://a.com/x y' })).toBe(false);
  });

  it('sends e-mail and phone only when filled and the warehouse only when chosen', () => {
    const body = sendBody({
      senderName: ' Grace ',
      senderEmail: '',
      senderPhone: ' +14155550123 ',
      countryId: 'ic-us',
      warehouseId: '',
      areaId: 'nb',
      address: ' Gate ',
    });
    expect(body).toEqual({
      senderName: 'Grace',
      senderPhone: '+14155550123',
      countryId: 'ic-us',
      destNeighborhoodId: 'nb',
      deliveryAddress: 'Gate',
    });
  });
});
