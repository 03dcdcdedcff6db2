import { dayLine, WEEK_ORDER, type DayHours, type WeekHours } from '../../core/hours/hours-rules';

const SHORT_NAMES = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

function sameHours(a: DayHours, b: DayHours): boolean {
  return dayLine(a) === dayLine(b);
}

/**
 * The one-line summary of the outlet's week: "Not set" while the outlet keeps no week of its
 * own, "Closed all week", or the open days ("Every day", "Mon–Fri", "Mon, Wed, Fri") with the
 * shared hours, or " · hours vary".
 */
export function weekSummary(week: WeekHours | null | undefined): string {
  const days = week?.days ?? [];
  if (!week || week.source === 'legacy' || days.length === 0) return 'Not set';
  const byWeekday = new Map(days.map((day) => [day.weekday, day]));
  const open = WEEK_ORDER.map((weekday) => byWeekday.get(weekday)).filter(
    (day): day is DayHours => !!day && !day.closed,
  );
  if (open.length === 0) return 'Closed all week';
  const positions = open.map((day) => WEEK_ORDER.indexOf(day.weekday));
  const unbroken = positions.every((p, i) => i === 0 || p === positions[i - 1]! + 1);
  let daysPart: string;
  if (open.length === 7) daysPart = 'Every day';
  else if (open.length > 1 && unbroken)
    daysPart = `${SHORT_NAMES[open[0]!.weekday]}–${SHORT_NAMES[open[open.length - 1]!.weekday]}`;
  else daysPart = open.map((day) => SHORT_NAMES[day.weekday]).join(', ');
  const first = open[0]!;
  return open.every((day) => sameHours(day, first))
    ? `${daysPart} ${dayLine(first)}`
    : `${daysPart} · hours vary`;
}

export interface PayoutDetails {
  phone?: string | null;
  tillNumber?: string | null;
  paybillNumber?: string | null;
  accountNumber?: string | null;
  bank?: string | null;
  accountName?: string | null;
}

/** What the stored method pays to: the phone, else the till, else the Pay Bill and account. */
export function payoutDetail(details: PayoutDetails | null | undefined): string {
  if (!details) return '';
  if (details.phone) return details.phone;
  if (details.tillNumber) return details.tillNumber;
  if (details.paybillNumber) return `${details.paybillNumber} a/c ${details.accountNumber ?? ''}`;
  return details.accountNumber ?? '';
}

/** The printable card's file name: the outlet name made plain, the code, then "-qr.svg". */
export function qrCardFileName(name: string, code: string): string {
  const plain = name.replace(/[^\p{L}\p{N}]+/gu, '-').toLowerCase();
  return `${plain}-${code}-qr.svg`;
}

export const PAYOUT_FREQUENCIES = [
  { value: 'per_order', label: 'After every paid order' },
  { value: 'daily', label: 'Daily' },
  { value: 'weekly', label: 'Weekly (Mondays)' },
] as const;

export type PayoutField = keyof PayoutDetails;

export interface MethodField {
  name: PayoutField;
  label: string;
  placeholder: string;
}

const PHONE_PLACEHOLDER = '+254712345678';

export const PAYOUT_METHODS: ReadonlyArray<{
  value: string;
  label: string;
  fields: readonly MethodField[];
}> = [
  {
    value: 'mpesa_till',
    label: '🏪 M-Pesa Till',
    fields: [{ name: 'tillNumber', label: 'Till number', placeholder: 'e.g. 5203092' }],
  },
  {
    value: 'mpesa_paybill',
    label: '🧾 M-Pesa Pay Bill',
    fields: [
      { name: 'paybillNumber', label: 'Pay Bill business number', placeholder: 'e.g. 400200' },
      {
        name: 'accountNumber',
        label: 'Account number to credit',
        placeholder: 'Account at that Pay Bill',
      },
    ],
  },
  {
    value: 'pochi',
    label: '👛 Pochi La Biashara',
    fields: [
      { name: 'phone', label: 'Pochi La Biashara phone number', placeholder: PHONE_PLACEHOLDER },
    ],
  },
  {
    value: 'mobile_phone',
    label: '📱 M-Pesa number',
    fields: [{ name: 'phone', label: 'M-Pesa phone number', placeholder: PHONE_PLACEHOLDER }],
  },
  {
    value: 'bank_account',
    label: '🏦 Bank account',
    fields: [
      { name: 'bank', label: 'Bank', placeholder: 'e.g. Equity Bank' },
      { name: 'accountName', label: 'Account name', placeholder: 'Name on the account' },
      { name: 'accountNumber', label: 'Account number', placeholder: 'Account number' },
    ],
  },
];

const DETAIL_FIELDS: readonly PayoutField[] = [
  'phone',
  'tillNumber',
  'paybillNumber',
  'bank',
  'accountName',
  'accountNumber',
];

export interface PayoutEdit {
  frequency: string;
  method: string | null;
  typed: Partial<Record<PayoutField, string>>;
  pin: string;
}

/**
 * The PUT body: the frequency only when it changed, the method, each field as typed else as
 * stored, and the PIN (asked for every change, even of the frequency alone).
 */
export function payoutBody(
  edit: PayoutEdit,
  stored: { frequency?: string | null; details?: PayoutDetails | null },
): Record<string, string> {
  const body: Record<string, string> = {};
  if (edit.frequency !== stored.frequency) body.frequency = edit.frequency;
  if (edit.method) body.method = edit.method;
  for (const name of DETAIL_FIELDS) {
    const value = edit.typed[name] ?? stored.details?.[name] ?? undefined;
    if (value !== undefined && value !== null) body[name] = value;
  }
  body.pin = edit.pin;
  return body;
}

export interface MenuFacts {
  owner: boolean;
  cartItems: number;
  pendingApprovals: number;
  /** null while unknown: no mark is shown on a guess. */
  agreementAccepted: boolean | null;
  identityVerified: boolean | null;
  licences: { apply: boolean; cleared: boolean } | null;
  services: { on: boolean; requested: boolean } | null;
}

export interface MenuRow {
  sub: string;
  icon: string;
  label: string;
  mark?: string;
}

const ACTION_NEEDED = 'Action needed';

/** The rows of Me's menu, with the marks and counts that ask for attention. */
export function menuRows(facts: MenuFacts): MenuRow[] {
  const count = (n: number) => (n > 0 ? String(n) : undefined);
  const rows: Array<MenuRow | null> = [
    { sub: 'hqcart', icon: '🛒', label: 'Partner stock cart', mark: count(facts.cartItems) },
    { sub: 'shopchats', icon: '💬', label: 'Customer chats' },
    facts.owner
      ? {
          sub: 'walletapprovals',
          icon: '🔐',
          label: 'Wallet approvals',
          mark: count(facts.pendingApprovals),
        }
      : null,
    { sub: 'reports', icon: '📊', label: 'Reports & debts' },
    {
      sub: 'agreement',
      icon: '📋',
      label: 'Retailer agreement',
      mark: facts.agreementAccepted === false ? ACTION_NEEDED : undefined,
    },
    facts.owner
      ? {
          sub: 'identity',
          icon: '🪪',
          label: 'My ID',
          mark: facts.identityVerified === false ? ACTION_NEEDED : undefined,
        }
      : null,
    facts.licences?.apply
      ? {
          sub: 'compliance',
          icon: '⚕️',
          label: 'Licences & compliance',
          mark: facts.licences.cleared ? undefined : ACTION_NEEDED,
        }
      : null,
    facts.services && (facts.services.on || facts.owner)
      ? {
          sub: 'services',
          icon: '📅',
          label: 'Services & bookings',
          mark: facts.services.on
            ? undefined
            : facts.services.requested
              ? 'Applied'
              : 'Take bookings?',
        }
      : null,
    { sub: 'settings', icon: '⚙️', label: 'Settings' },
  ];
  return rows.filter((row): row is MenuRow => row !== null);
}
