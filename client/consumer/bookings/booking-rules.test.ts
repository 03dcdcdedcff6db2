import { describe, expect, it } from 'vitest';
import {
  addGroupMember,
  availabilityText,
  dayChipText,
  firstDayWithSlots,
  firstPayment,
  isSoldOut,
  memberBody,
  minimumFirstPayment,
  nightsBetween,
  nightsProblem,
  placeFilter,
  placeOptions,
  preDiscountPrice,
  priceBandLabel,
  PRICE_BANDS,
  safeWebAddress,
  serviceMoney,
  slotEnd,
  slotText,
  ticketTheme,
  voucherFileName,
  voucherHtml,
} from './booking-rules';

const cls = (capacity: number, sold: number) => ({ capacity, sold });

describe('seats left', () => {
  it.each([
    [[cls(10, 10), cls(5, 5)], 'Sold out', true],
    [[cls(10, 9), cls(5, 5)], 'Only 1 left', false],
    [[cls(30, 10)], 'Only 20 left', false],
    [[cls(30, 9)], '21 available', false],
    // Oversold classes count as nothing left, not as negative seats.
    [[cls(10, 12), cls(4, 0)], 'Only 4 left', false],
  ])('%j reads "%s"', (classes, text, soldOut) => {
    expect(availabilityText(classes)).toBe(text);
    expect(isSoldOut(classes)).toBe(soldOut);
  });

  it('says nothing and is not sold out without classes', () => {
    expect(availabilityText([])).toBeNull();
    expect(isSoldOut([])).toBe(false);
  });
});

describe('money of a booking', () => {
  it('strikes the pre-discount price only for a real discount', () => {
    expect(preDiscountPrice(900, 10)).toBe(1000);
    expect(preDiscountPrice(900, 0)).toBeNull();
    expect(preDiscountPrice(900, 100)).toBeNull();
  });

  it('takes a first payment of at least the minimum (1 001 at 30 % is 301)', () => {
    expect(minimumFirstPayment(1001, 30)).toBe(301);
    expect(minimumFirstPayment(1001, null)).toBe(301);
    expect(minimumFirstPayment(100, 150)).toBe(100);
    expect(firstPayment(301, 200)).toBe(301);
    expect(firstPayment(301, 450.4)).toBe(450);
    expect(firstPayment(301, Number.NaN)).toBe(301);
  });

  it.each([
    [1500, 'KES 1,500'],
    [13.5, 'KES 13.50'],
    [1050.25, 'KES 1,050.25'],
    ['450', 'KES 450'],
  ])('writes a service amount %s as %s', (amount, text) => {
    expect(serviceMoney(amount)).toBe(text);
  });

  it('labels the price bands in a currency worth 130 shillings', () => {
    expect(PRICE_BANDS.map((b) => priceBandLabel(b, 130))).toEqual([
      'Under 77',
      '77 – 154',
      '154 – 269',
      '269+',
    ]);
    expect(PRICE_BANDS.map((b) => priceBandLabel(b, 1))).toEqual([
      'Under 10K',
      '10K – 20K',
      '20K – 35K',
      '35K+',
    ]);
  });
});

describe('group buyers', () => {
  it('adds nobody beyond the limit, counting me, and ignores repeats and a leading @', () => {
    let members: string[] = [];
    for (const name of ['@wanjiru', 'wanjiru', '  ', '+254711000111', 'otieno', 'achieng']) {
      members = addGroupMember(members, name, 4);
    }
    expect(members).toEqual(['wanjiru', '+254711000111', 'otieno']);
    expect(addGroupMember(members, 'achieng', 4)).toEqual(members);
    expect(addGroupMember(members, 'achieng', null)).toHaveLength(4);
  });

  it('sends phones as phones and the rest as usernames', () => {
    expect(memberBody('+254711000111')).toEqual({ phone: '+254711000111' });
    expect(memberBody('0711000111')).toEqual({ phone: '0711000111' });
    expect(memberBody('wanjiru')).toEqual({ username: 'wanjiru' });
  });
});

describe('stay nights', () => {
  it.each([
    ['2031-03-01', '2031-03-01', 0],
    ['2031-03-03', '2031-03-01', 0],
    ['2031-03-01', '2031-03-04', 3],
    ['', '2031-03-04', 0],
  ])('%s → %s is %i nights', (a, b, n) => {
    expect(nightsBetween(a, b)).toBe(n);
  });

  it('holds the nights to the stay’s limits', () => {
    expect(nightsProblem(1, 2, null)).toBe('Minimum stay is 2 nights.');
    expect(nightsProblem(1, null, null)).toBeNull();
    expect(nightsProblem(15, 1, 14)).toBe('Maximum stay is 14 nights.');
    expect(nightsProblem(0, 2, 14)).toBeNull();
  });
});

describe('service times in Nairobi', () => {
  it('writes slots, ends and day chips in Nairobi time, 24-hour', () => {
    expect(slotText('2031-03-05T11:30:00.000Z')).toBe('Wed 5 Mar 14:30');
    expect(slotEnd('2031-03-05T21:15:00.000Z')).toBe('00:15');
    expect(dayChipText('2031-03-05')).toBe('Wed 5');
  });

  it('starts on the first day that has a free slot', () => {
    const day = (n: number) => ({ slots: Array.from({ length: n }) });
    expect(firstDayWithSlots([day(0), day(0), day(0), day(2), day(1)])).toBe(3);
    expect(firstDayWithSlots([day(0)])).toBe(0);
  });
});

describe('outside addresses and vouchers', () => {
  it.each([
    ['https://example.org/a', 'https://example.org/a'],
    ['http://example.org', 'http://example.org/'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['not an address', null],
  ])('opens %s as %s', (value, expected) => {
    expect(safeWebAddress(value)).toBe(expected);
  });

  it('escapes every value of a voucher page and names the file by its reference', () => {
    const voucher = {
      kind: 'Hotel booking',
      title: '<script>x</script>',
      reference: 'HB-12345',
      rows: [['Hotel', 'A & "B"']] as Array<[string, string]>,
    };
    const html = voucherHtml(voucher);
    expect(html).not.toContain('<script>x');
    expect(html).toContain('&lt;script&gt;x&lt;/script&gt;');
    expect(html).toContain('A &amp; &quot;B&quot;');
    expect(voucherFileName(voucher)).toBe('tawindo-HB-12345.html');
    expect(voucherFileName({ kind: 'Hotel booking', reference: '' })).toBe(
      'tawindo-hotel-booking.html',
    );
  });

  it('keeps a ticket theme to plain colours and web patterns', () => {
    const theme = ticketTheme({
      background: 'red;background:url(x)',
      accent: '#ff0066',
      patternUrl: 'javascript:alert(1)',
      typeTreatment: 'mono',
    });
    expect(theme.background).toBe('#0f172a');
    expect(theme.accent).toBe('#ff0066');
    expect(theme.patternUrl).toBeNull();
    expect(theme.typeTreatment).toBe('mono');
  });
});

describe('stay places', () => {
  const towns = [{ id: 'town-nairobi', label: 'Nairobi, Nairobi' }];
  const areas = [{ id: 'nb-karen', label: 'Karen, Nairobi', townId: 'town-nairobi' }];

  it('lists anywhere, the towns and the neighbourhoods', () => {
    expect(placeOptions(towns, areas).map((o) => o.label)).toEqual([
      '🌍 Anywhere',
      '🏙️ Nairobi, Nairobi',
      '📍 Karen, Nairobi',
    ]);
  });

  it.each([
    [
      'nb:nb-karen',
      { townId: 'town-nairobi', neighborhoodId: 'nb-karen', label: 'Karen, Nairobi' },
    ],
    [
      'town:town-nairobi',
      { townId: 'town-nairobi', neighborhoodId: '', label: 'Nairobi, Nairobi' },
    ],
    ['', { townId: '', neighborhoodId: '', label: '' }],
    ['nb:gone', { townId: '', neighborhoodId: '', label: '' }],
  ])('%s filters by its town and neighbourhood', (value, filter) => {
    expect(placeFilter(value, towns, areas)).toEqual(filter);
  });
});
