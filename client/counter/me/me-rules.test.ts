import { describe, expect, it } from 'vitest';
import type { DayHours } from '../../core/hours/hours-rules';
import { menuRows, payoutBody, payoutDetail, qrCardFileName, weekSummary } from './me-rules';

const open = (weekday: number, opens = '08:00', closes = '18:00'): DayHours => ({
  weekday,
  opens,
  closes,
  closed: false,
});
const closed = (weekday: number): DayHours => ({ weekday, closed: true });
const week = (openDays: DayHours[]) => ({
  source: 'week',
  days: [0, 1, 2, 3, 4, 5, 6].map((d) => openDays.find((o) => o.weekday === d) ?? closed(d)),
});

describe('the week summary', () => {
  it.each([
    ['Monday to Friday alike', week([1, 2, 3, 4, 5].map((d) => open(d))), 'Mon–Fri 08:00 – 18:00'],
    ['Mon, Wed and Fri', week([1, 3, 5].map((d) => open(d))), 'Mon, Wed, Fri 08:00 – 18:00'],
    [
      'differing hours',
      week([open(1), open(2), open(3, '09:00', '17:00')]),
      'Mon–Wed · hours vary',
    ],
    ['every day', week([0, 1, 2, 3, 4, 5, 6].map((d) => open(d))), 'Every day 08:00 – 18:00'],
    // Saturday and Sunday close the shop's week, so they are a run.
    ['the weekend', week([open(6), open(0)]), 'Sat–Sun 08:00 – 18:00'],
    ['a lone day past midnight', week([open(5, '20:00', '02:00')]), 'Fri 20:00 – 02:00'],
    ['no open day', week([]), 'Closed all week'],
    [
      'the one set of hours of an outlet without a week',
      { source: 'legacy', days: [open(1)] },
      'Not set',
    ],
    ['nothing yet', undefined, 'Not set'],
  ])('%s', (_, hours, text) => {
    expect(weekSummary(hours)).toBe(text);
  });

  it('reads each day by its weekday, not its place in the answer', () => {
    const shuffled = { source: 'week', days: [open(5), open(1), closed(0), open(3)] };
    expect(weekSummary(shuffled)).toBe('Mon, Wed, Fri 08:00 – 18:00');
  });
});

describe('payouts', () => {
  it.each([
    [{ phone: '+254712345678', tillNumber: '1' }, '+254712345678'],
    [{ tillNumber: '5203092' }, '5203092'],
    [{ paybillNumber: '400200', accountNumber: 'DUKA1' }, '400200 a/c DUKA1'],
    [{ bank: 'Equity Bank', accountNumber: '0123' }, '0123'],
    [null, ''],
  ])('describes %o as "%s"', (details, text) => {
    expect(payoutDetail(details)).toBe(text);
  });

  const stored = { frequency: 'daily', details: { tillNumber: '5203092' } };

  it('sends the PIN and only a changed frequency, with stored fields kept', () => {
    expect(
      payoutBody({ frequency: 'weekly', method: 'mpesa_till', typed: {}, pin: '1234' }, stored),
    ).toEqual({ frequency: 'weekly', method: 'mpesa_till', tillNumber: '5203092', pin: '1234' });
    expect(
      payoutBody(
        { frequency: 'daily', method: 'mpesa_till', typed: { tillNumber: '777888' }, pin: '1234' },
        stored,
      ),
    ).toEqual({ method: 'mpesa_till', tillNumber: '777888', pin: '1234' });
  });
});

it('names the printable card from the outlet name and code', () => {
  expect(qrCardFileName("Amina's Duka & Co.", 'AD1042')).toBe('amina-s-duka-co--AD1042-qr.svg');
});

describe('the menu', () => {
  const base = {
    owner: true,
    cartItems: 0,
    pendingApprovals: 0,
    agreementAccepted: true,
    identityVerified: true,
    licences: null,
    services: { on: true, requested: false },
  };
  const labels = (rows: ReturnType<typeof menuRows>) => rows.map((r) => r.label);

  it('keeps owner rows from staff and shows services to staff only when on', () => {
    expect(
      labels(menuRows({ ...base, owner: false, services: { on: false, requested: false } })),
    ).toEqual([
      'Partner stock cart',
      'Customer chats',
      'Reports & debts',
      'Retailer agreement',
      'Settings',
    ]);
    expect(labels(menuRows(base))).toContain('Wallet approvals');
  });

  it('marks what needs doing, and no mark while a record is unknown', () => {
    const rows = menuRows({
      ...base,
      cartItems: 3,
      pendingApprovals: 2,
      agreementAccepted: false,
      identityVerified: null,
      licences: { apply: true, cleared: false },
      services: { on: false, requested: true },
    });
    const mark = (label: string) => rows.find((r) => r.label === label)?.mark;
    expect(mark('Partner stock cart')).toBe('3');
    expect(mark('Wallet approvals')).toBe('2');
    expect(mark('Retailer agreement')).toBe('Action needed');
    expect(mark('My ID')).toBeUndefined();
    expect(mark('Licences & compliance')).toBe('Action needed');
    expect(mark('Services & bookings')).toBe('Applied');
    expect(
      menuRows({ ...base, services: { on: false, requested: false } }).find(
        (r) => r.sub === 'services',
      )?.mark,
    ).toBe('Take bookings?');
  });
});
