import {
  applyPaymentStatus,
  bookButtonLabel,
  bookingBody,
  bookingHints,
  bookingReady,
  etaText,
  isLookupPhone,
  paymentWaitText,
  quoteButton,
  sizeCodes,
  startTier,
  startValues,
  type FormMode,
  type IdentityGate,
  type ParcelDraft,
  type ParcelFormValues,
} from './parcel-form-rules';
import type { ParcelBooking } from './parcels-api';

const CONSUMER: FormMode = { collectSender: false, fixedOrigin: null };
const COUNTER: FormMode = { collectSender: true, fixedOrigin: null };
const HUB: FormMode = { collectSender: true, fixedOrigin: { id: 'westlands', label: 'Westlands' } };

const quoted: ParcelFormValues = {
  ...startValues(),
  originNeighborhoodId: 'kilimani',
  destNeighborhoodId: 'westlands',
  serviceTierId: 'tier-standard',
};

describe('the quote button', () => {
  it.each<[string, Partial<ParcelFormValues>, FormMode, string]>([
    [
      'no areas',
      { originNeighborhoodId: '', destNeighborhoodId: '' },
      CONSUMER,
      'Pick where it goes from & to',
    ],
    ['no destination', { destNeighborhoodId: '' }, CONSUMER, 'Pick where it goes from & to'],
    ['same area twice', { destNeighborhoodId: 'kilimani' }, CONSUMER, 'From and To must differ'],
    [
      'drop-off without a kiosk',
      { originMode: 'kiosk_dropoff' },
      CONSUMER,
      'Pick the drop-off kiosk',
    ],
    // Staff never choose a drop-off kiosk: the parcel is at their counter.
    ['staff, drop-off mode left over', { originMode: 'kiosk_dropoff' }, COUNTER, 'Get quote'],
    ['no tier', { serviceTierId: '' }, CONSUMER, 'Pick a speed'],
    ['weight 0', { weight: '0' }, CONSUMER, 'Enter the weight'],
    ['weight not a number', { weight: 'abc' }, CONSUMER, 'Enter the weight'],
    ['weight blank', { weight: '' }, CONSUMER, 'Enter the weight'],
    ['complete', { weight: '2.5' }, CONSUMER, 'Get quote'],
    [
      'drop-off with a kiosk',
      { originMode: 'kiosk_dropoff', originKioskId: 'k1' },
      CONSUMER,
      'Get quote',
    ],
  ])('%s → "%s"', (_case, change, mode, label) => {
    expect(quoteButton({ ...quoted, ...change }, mode)).toEqual({
      label,
      enabled: label === 'Get quote',
    });
  });
});

function draft(
  change: Partial<ParcelFormValues> = {},
  photoUrl: string | null = null,
): ParcelDraft {
  return {
    values: {
      ...quoted,
      receiverName: 'Peter',
      receiverPhone: '+254711000111',
      description: 'brown box',
      legal: true,
      destAddress: 'Gate B',
      senderName: 'Walk In',
      senderPhone: '+254722000222',
      ...change,
    },
    originPin: null,
    destPin: null,
    photoUrl,
  };
}

const VERIFIED: IdentityGate = { consumerStatus: 'verified' };

describe('booking readiness', () => {
  it.each<[string, ParcelDraft, FormMode, IdentityGate, boolean]>([
    ['complete', draft(), CONSUMER, VERIFIED, true],
    ['identity pending may book', draft(), CONSUMER, { consumerStatus: 'pending' }, true],
    ['identity not submitted', draft(), CONSUMER, { consumerStatus: 'not_submitted' }, false],
    ['identity not known yet', draft(), CONSUMER, {}, false],
    ['recipient phone left at +254', draft({ receiverPhone: '+254' }), CONSUMER, VERIFIED, false],
    [
      'recipient phone of 10 characters',
      draft({ receiverPhone: '+254712345' }),
      CONSUMER,
      VERIFIED,
      true,
    ],
    ['no recipient name', draft({ receiverName: '  ' }), CONSUMER, VERIFIED, false],
    ['no description, no photo', draft({ description: ' ' }), CONSUMER, VERIFIED, false],
    [
      'a photo instead of a description',
      draft({ description: '' }, '/p.jpg'),
      CONSUMER,
      VERIFIED,
      true,
    ],
    ['not declared legal', draft({ legal: false }), CONSUMER, VERIFIED, false],
    ['agent delivery without an address', draft({ destAddress: ' ' }), CONSUMER, VERIFIED, false],
    [
      'kiosk pickup without a kiosk',
      draft({ destMode: 'kiosk_pickup' }),
      CONSUMER,
      VERIFIED,
      false,
    ],
    [
      'kiosk pickup with a kiosk',
      draft({ destMode: 'kiosk_pickup', destKioskId: 'k2', destAddress: '' }),
      CONSUMER,
      VERIFIED,
      true,
    ],
    // A walk-in sender needs 10 digits, not 10 characters: this one has 12 but 9 digits.
    [
      'walk-in sender, 9 digits',
      draft({ senderPhone: '+254 7123 45' }),
      COUNTER,
      { party: { needs: 'nothing' } },
      false,
    ],
    ['walk-in sender, nothing to check', draft(), COUNTER, { party: { needs: 'nothing' } }, true],
    [
      'walk-in sender, no name',
      draft({ senderName: ' ' }),
      COUNTER,
      { party: { needs: 'nothing' } },
      false,
    ],
    ['walk-in sender, identity not answered', draft(), COUNTER, { party: null }, false],
    [
      'walk-in ID check, 3 characters',
      draft(),
      HUB,
      { party: { needs: 'check' }, partyValue: { idNumber: ' 123 ', idName: '' } },
      false,
    ],
    [
      'walk-in ID check, 4 characters',
      draft(),
      HUB,
      { party: { needs: 'check' }, partyValue: { idNumber: '1234', idName: '' } },
      true,
    ],
    [
      'walk-in ID record needs a name',
      draft(),
      HUB,
      { party: { needs: 'record' }, partyValue: { idNumber: '1234', idName: 'Jo' } },
      false,
    ],
    [
      'walk-in ID record with a name',
      draft(),
      HUB,
      { party: { needs: 'record' }, partyValue: { idNumber: '1234', idName: 'Joy' } },
      true,
    ],
  ])('%s', (_case, d, mode, gate, ready) => {
    expect(bookingReady(d, mode, gate)).toBe(ready);
  });

  it('says what is missing under the button', () => {
    expect(bookingHints(draft({ description: '', destAddress: '' }))).toEqual([
      'Add a description or a photo of the parcel to continue.',
      "Add the recipient's address / directions to continue.",
    ]);
    expect(bookingHints(draft({ destMode: 'kiosk_pickup' }))).toEqual([
      'Pick the kiosk where the recipient collects.',
    ]);
  });
});

describe('the booking request', () => {
  const quote = { quoteId: 'q1', price: 450 };

  it('sends a consumer pickup with rounded pins and the trimmed texts', () => {
    const d = draft({ originAddress: ' Blue gate ', description: ' brown box ' }, '/p.jpg');
    d.originPin = { lat: -1.2921234567, lng: 36.8219876543 };
    d.destPin = { lat: -1.26, lng: 36.8 };
    expect(bookingBody(d, quote, CONSUMER, VERIFIED)).toEqual({
      quoteId: 'q1',
      receiverName: 'Peter',
      receiverPhone: '+254711000111',
      originAddress: 'Blue gate',
      originLat: -1.292123,
      originLng: 36.821988,
      destAddress: 'Gate B',
      destLat: -1.26,
      destLng: 36.8,
      paymentMethod: 'mpesa',
      packages: [{ serviceTypeCode: 'small', weight: 1, condition: 'none' }],
      appearanceDescription: 'brown box',
      imageUrl: '/p.jpg',
      legalityConfirmed: true,
      containsBatteries: false,
    });
  });

  it('sends kiosks in place of addresses, and no origin at all in staff mode', () => {
    const consumer = bookingBody(
      draft({
        originMode: 'kiosk_dropoff',
        originKioskId: 'k1',
        destMode: 'kiosk_pickup',
        destKioskId: 'k2',
      }),
      quote,
      CONSUMER,
      VERIFIED,
    );
    expect(consumer).toMatchObject({ originKioskId: 'k1', destKioskId: 'k2' });
    expect(consumer).not.toHaveProperty('destAddress');
    expect(consumer).not.toHaveProperty('originAddress');

    const staff = bookingBody(
      { ...draft({ originAddress: 'x' }), originPin: { lat: 1, lng: 2 } },
      quote,
      HUB,
      { party: { needs: 'record' }, partyValue: { idNumber: ' A123 ', idName: ' Joy K ' } },
    );
    expect(staff).toMatchObject({
      senderName: 'Walk In',
      senderPhone: '+254722000222',
      senderIdNumber: 'A123',
      senderIdName: 'Joy K',
    });
    expect(Object.keys(staff).filter((k) => k.startsWith('origin'))).toEqual([]);

    const nothingNeeded = bookingBody(draft(), quote, COUNTER, { party: { needs: 'nothing' } });
    expect(nothingNeeded).not.toHaveProperty('senderIdNumber');
  });

  it.each([
    ['+254712345678', true],
    ['+2547', false],
    [' +254712345678 ', true],
    ['+0712345678', false],
    ['0712345678', false],
    ['+1234567890123456', false],
  ])('looks up the sender behind %s: %s', (phone, lookup) => {
    expect(isLookupPhone(phone)).toBe(lookup);
  });

  it('labels the button by who pays', () => {
    expect(bookButtonLabel({ quoteId: 'q', price: '1250' }, CONSUMER)).toBe(
      'Pay & book · KES 1,250',
    );
    expect(bookButtonLabel({ quoteId: 'q', price: 450 }, COUNTER)).toBe(
      'Book — prompt sender · KES 450',
    );
  });
});

describe('reference data', () => {
  it('starts on the "standard" tier, else the first', () => {
    const tiers = [
      { id: 'e', code: 'economy', name: 'Economy' },
      { id: 's', code: 'standard', name: 'Standard' },
    ];
    expect(startTier(tiers)).toBe('s');
    expect(startTier(tiers.slice(0, 1))).toBe('e');
    expect(startTier([])).toBe('');
  });

  it('offers the known sizes in the service order', () => {
    expect(sizeCodes(undefined)).toEqual(['envelope', 'small', 'medium', 'large']);
    expect(sizeCodes([{ code: 'large' }, { code: 'pallet' }, { code: 'small' }])).toEqual([
      'large',
      'small',
    ]);
  });
});

describe('payment and arrival', () => {
  const booking: ParcelBooking = {
    id: 'b1',
    trackingCode: 'TW-1',
    paymentStatus: 'pending',
    payment: { mode: 'stk', phone: '+254700000003', amount: 450 },
  };

  it('turns paid only when the platform also says booked', () => {
    expect(applyPaymentStatus(booking, { paymentStatus: 'paid', booked: false })).toBe(booking);
    const paid = applyPaymentStatus(booking, {
      paymentStatus: 'paid',
      booked: true,
      pickup: { offered: true, pickupPin: '4821' },
      etaMinutes: 180,
    });
    expect(paid).toMatchObject({
      paymentStatus: 'paid',
      pickup: { pickupPin: '4821' },
      itinerary: { etaMinutes: 180 },
    });
    expect(applyPaymentStatus(booking, { paymentStatus: 'failed' }).paymentStatus).toBe('failed');
  });

  it.each<[ParcelBooking, string]>([
    [
      booking,
      'An M-Pesa prompt was sent to +254700000003. Ask the sender to approve it — the booking completes the moment the money lands.',
    ],
    [
      { ...booking, payment: { mode: 'stk' } },
      'An M-Pesa prompt was sent. Ask the sender to approve it — the booking completes the moment the money lands.',
    ],
    [
      {
        ...booking,
        payment: { mode: 'paybill', paybill: '522522', account: 'TW-1', amount: '450' },
      },
      'Pay KES 450 to paybill 522522, account TW-1. The booking completes when the money lands.',
    ],
    [
      { ...booking, paymentStatus: 'failed' },
      'The prompt was declined or timed out. Send a fresh one — the booking completes once the money lands.',
    ],
  ])('waiting text %#', (b, text) => {
    expect(paymentWaitText(b)).toBe(text);
  });

  it.each([
    // Under an hour in minutes, where hours would read "~0h".
    [20, 'ETA ~20 min'],
    [59, 'ETA ~59 min'],
    [60, 'ETA ~1h'],
    [89, 'ETA ~1h'],
    [90, 'ETA ~2h'],
    [1440, 'ETA ~24h'],
  ])('%i minutes → %s', (minutes, text) => {
    expect(etaText(minutes)).toBe(text);
  });
});
