import zxing from '@zxing/library';
import { checkAccountPin } from '../auth/account-pin';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import { NOT_A_COUNTER, kioskCaller, type KioskCaller } from './kiosk-access';

export const OWNER_ONLY_PAYOUTS = 'Only the retailer owner can change how the outlet is paid.';
export const OWNER_ONLY_CASHOUT = 'Only the retailer owner can cash out the outlet wallet.';
export const CASHOUT_LOCKED =
  'Cash-outs unlock once your cashout verification is approved — submit your ID from the Cashout screen.';
export const IDENTITY_FIRST = 'Verify your identity first (My ID), then submit your ID number.';
const PUBLIC_WEB = 'https://tawindo.co.ke';

export const PAYOUT_FREQUENCIES = {
  per_order: 'We send your money after every paid order',
  daily: 'We send the day’s takings every evening',
  weekly: 'We send the week’s takings every Monday',
} as const;

export const PAYOUT_METHODS = {
  mpesa_till: '🏪 M-Pesa Till',
  mpesa_paybill: '🧾 M-Pesa Pay Bill',
  pochi: '👛 Pochi La Biashara',
  mobile_phone: '📱 M-Pesa number',
  bank_account: '🏦 Bank account',
} as const;

type Method = keyof typeof PAYOUT_METHODS;
type Frequency = keyof typeof PAYOUT_FREQUENCIES;
type Details = Partial<
  Record<
    'phone' | 'tillNumber' | 'paybillNumber' | 'accountNumber' | 'bank' | 'accountName',
    string
  >
>;

interface PayoutRow {
  frequency: Frequency;
  method: Method | null;
  details: string;
}

interface VerificationRow {
  status: 'pending' | 'approved' | 'declined';
  note: string | null;
}

function verificationOf(db: Db, orgId: string): VerificationRow | undefined {
  return db
    .prepare('SELECT status, note FROM kiosk_cashout_verifications WHERE org_id = ?')
    .get(orgId) as VerificationRow | undefined;
}

/** The members of GET /kiosk/me about the outlet's profile and its cash-out review. */
export function outletProfileMembers(db: Db, orgId: string) {
  const settings = db
    .prepare('SELECT outlet_category FROM kiosk_settings WHERE org_id = ?')
    .get(orgId) as { outlet_category: string | null } | undefined;
  const verification = verificationOf(db, orgId);
  return {
    outletCategory: settings?.outlet_category ?? null,
    cashoutStatus: verification?.status ?? null,
    cashoutNote: verification?.note ?? null,
  };
}

/** Refuses a cash-out of a counter's wallet by anyone but its owner, and before the review. */
export function checkCounterCashOut(db: Db, role: string, orgId: string): void {
  if (role === 'kiosk_staff') throw Problem.forbidden(OWNER_ONLY_CASHOUT);
  if (role === 'kiosk_owner' && verificationOf(db, orgId)?.status !== 'approved') {
    throw Problem.forbidden(CASHOUT_LOCKED);
  }
}

function settingsView(db: Db, orgId: string) {
  const kiosk = db
    .prepare('SELECT code, paybill, paybill_account FROM kiosk_settings WHERE org_id = ?')
    .get(orgId) as
    { code: string; paybill: string | null; paybill_account: string | null } | undefined;
  const row = db
    .prepare('SELECT frequency, method, details FROM kiosk_payout_settings WHERE org_id = ?')
    .get(orgId) as PayoutRow | undefined;
  const frequency = row?.frequency ?? 'daily';
  return {
    paybill: kiosk?.paybill ?? null,
    paybillAccount: kiosk?.paybill_account ?? kiosk?.code ?? null,
    method: row?.method ?? null,
    methodLabel: row?.method ? PAYOUT_METHODS[row.method] : null,
    details: row ? (JSON.parse(row.details) as Details) : {},
    frequency,
    frequencyExplainer: PAYOUT_FREQUENCIES[frequency],
    cashoutStatus: verificationOf(db, orgId)?.status ?? null,
  };
}

const DIGITS = (low: number, high: number) => new RegExp(`^\\d{${low},${high}}$`);
const KENYAN_MOBILE = /^\+254[17]\d{8}$/;

/** The chosen method's fields, checked; other methods' fields are dropped. */
function readDetails(body: BodyReader, method: Method): Details {
  const text = (name: keyof Details) => {
    const value = body.raw(name);
    return typeof value === 'string' ? value.trim() : '';
  };
  const need = (name: keyof Details, pattern: RegExp | null, message: string) => {
    const value = text(name);
    if (value === '' || (pattern && !pattern.test(value))) body.fail(message);
    return value;
  };
  switch (method) {
    case 'mpesa_till':
      return { tillNumber: need('tillNumber', DIGITS(5, 8), 'Enter the till number (digits).') };
    case 'mpesa_paybill':
      return {
        paybillNumber: need('paybillNumber', DIGITS(5, 8), 'Enter the Pay Bill business number.'),
        accountNumber: need('accountNumber', null, 'Enter the account number to credit.'),
      };
    case 'pochi':
    case 'mobile_phone': {
      const phone = normalisePhone(text('phone'));
      if (!KENYAN_MOBILE.test(phone)) body.fail('Enter a Kenyan M-Pesa number.');
      return { phone };
    }
    case 'bank_account':
      return {
        bank: need('bank', null, 'Enter the bank.'),
        accountName: need('accountName', null, 'Enter the name on the account.'),
        accountNumber: need('accountNumber', null, 'Enter the account number.'),
      };
  }
}

function ownerOf(ctx: RouteContext, message: string): KioskCaller {
  const caller = kioskCaller(ctx);
  if (caller.role !== 'kiosk_owner') throw Problem.forbidden(message);
  return caller;
}

/** A QR picture of `text` as SVG: one path of dark modules on a white square with a quiet zone. */
export function qrSvg(text: string, size = 240): { svg: string; modules: number } {
  const code = zxing.QRCodeEncoder.encode(
    text,
    zxing.QRCodeDecoderErrorCorrectionLevel.M,
    new Map(),
  );
  const matrix = code.getMatrix();
  const n = matrix.getWidth();
  const quiet = 4;
  const total = n + quiet * 2;
  let path = '';
  for (let y = 0; y < n; y += 1) {
    for (let x = 0; x < n; x += 1) {
      if (matrix.get(x, y) === 1) path += `M${x + quiet} ${y + quiet}h1v1h-1z`;
    }
  }
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${total} ${total}" width="${size}" height="${size}" shape-rendering="crispEdges"><rect width="${total}" height="${total}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`;
  return { svg, modules: total };
}

const escapeXml = (text: string) =>
  text.replace(
    /[<>&'"]/g,
    (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', "'": '&apos;', '"': '&quot;' })[c]!,
  );

function qrCard(db: Db, caller: KioskCaller) {
  const code =
    (
      db.prepare('SELECT code FROM kiosk_settings WHERE org_id = ?').get(caller.orgId) as
        { code: string } | undefined
    )?.code ?? '';
  const link = `${PUBLIC_WEB}/?outlet=${encodeURIComponent(caller.orgId)}`;
  const picture = qrSvg(link);
  const inner = picture.svg.replace(/^<svg /, '<svg x="60" y="110" ');
  const cardSvg = `<svg xmlns="http://www.w3.org/2000/svg" width="360" height="480" viewBox="0 0 360 480"><rect width="360" height="480" rx="16" fill="#fff" stroke="#0f766e" stroke-width="4"/><text x="180" y="52" text-anchor="middle" font-family="sans-serif" font-size="22" font-weight="700">${escapeXml(caller.orgName)}</text><text x="180" y="84" text-anchor="middle" font-family="sans-serif" font-size="14">Scan to shop and redeem points here</text>${inner}<text x="180" y="400" text-anchor="middle" font-family="monospace" font-size="26" font-weight="700">${escapeXml(code)}</text><text x="180" y="440" text-anchor="middle" font-family="sans-serif" font-size="13">Tawindo</text></svg>`;
  return {
    id: caller.orgId,
    name: caller.orgName,
    code,
    link,
    qrDataUrl: `data:image/svg+xml;base64,${Buffer.from(picture.svg).toString('base64')}`,
    cardSvg,
  };
}

export const kioskPayoutsArea: Area = {
  name: 'kiosk-payouts',
  routes: [
    {
      method: 'GET',
      path: '/kiosk/payout-settings',
      access: 'user',
      summary:
        'Where the platform collects payments for the outlet (its Pay Bill and the outlet account) and how it pays the outlet out.',
      answers: {
        200: '{ paybill, paybillAccount, method, methodLabel, details { phone, tillNumber, paybillNumber, accountNumber, bank, accountName }, frequency, frequencyExplainer, cashoutStatus }',
        403: NOT_A_COUNTER,
      },
      handle(ctx) {
        return ok(settingsView(ctx.services.db, kioskCaller(ctx).orgId));
      },
    },
    {
      method: 'PUT',
      path: '/kiosk/payout-settings',
      access: 'user',
      summary:
        "Set the outlet's payout method and schedule (the owner only), confirmed by the account PIN; a stored field not sent is kept.",
      accepts:
        'pin, frequency? ("per_order" | "daily" | "weekly"), method?, phone?, tillNumber?, paybillNumber?, accountNumber?, bank?, accountName?',
      answers: {
        200: 'the settings, as GET answers them',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_PAYOUTS}`,
        422: 'a wrong or missing PIN, an unknown frequency or method, or a missing or bad field of the method',
        429: 'too many wrong PINs: the account is locked for a while',
      },
      async handle(ctx) {
        const caller = ownerOf(ctx, OWNER_ONLY_PAYOUTS);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const stored = db
          .prepare('SELECT frequency, method, details FROM kiosk_payout_settings WHERE org_id = ?')
          .get(caller.orgId) as PayoutRow | undefined;
        const frequency = body.has('frequency')
          ? body.raw('frequency')
          : (stored?.frequency ?? 'daily');
        if (typeof frequency !== 'string' || !Object.hasOwn(PAYOUT_FREQUENCIES, frequency)) {
          body.fail('Choose how often we pay you out.');
        }
        const method = body.has('method') ? body.raw('method') : (stored?.method ?? null);
        let details: Details = stored ? (JSON.parse(stored.details) as Details) : {};
        if (method !== null) {
          if (typeof method !== 'string' || !Object.hasOwn(PAYOUT_METHODS, method)) {
            body.fail('Choose where the money should go.');
          } else if (body.has('method')) {
            details = readDetails(body, method as Method);
          }
        }
        const pin = body.raw('pin');
        body.done();
        await checkAccountPin(ctx.services, caller.userId, pin);
        db.prepare(
          `INSERT INTO kiosk_payout_settings (org_id, frequency, method, details, updated_by, updated_at)
           VALUES (?, ?, ?, ?, ?, ?)
           ON CONFLICT (org_id) DO UPDATE SET frequency = excluded.frequency, method = excluded.method,
             details = excluded.details, updated_by = excluded.updated_by, updated_at = excluded.updated_at`,
        ).run(
          caller.orgId,
          frequency,
          method,
          JSON.stringify(details),
          caller.userId,
          new Date(ctx.services.now()).toISOString(),
        );
        return ok(settingsView(db, caller.orgId));
      },
    },
    {
      method: 'GET',
      path: '/kiosk/qr-card',
      access: 'user',
      summary:
        "The outlet's code and QR (a link to its page) as a picture, and a printable card as SVG text.",
      answers: { 200: '{ id, name, code, link, qrDataUrl, cardSvg }', 403: NOT_A_COUNTER },
      handle(ctx) {
        return ok(qrCard(ctx.services.db, kioskCaller(ctx)));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/cashout-verification',
      access: 'user',
      summary:
        "Send the owner's national ID number for the review that unlocks cash-outs; the owner's identity must be verified first.",
      accepts: 'idNumber (6–10 digits)',
      answers: {
        201: '{ status: "pending", note }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_CASHOUT}`,
        409: 'already approved, or a review is pending',
        422: 'a missing or bad ID number, or an identity not yet verified',
      },
      handle(ctx) {
        const caller = ownerOf(ctx, OWNER_ONLY_CASHOUT);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const idNumber = body.text('idNumber', { missing: 'Enter your national ID number.' });
        if (idNumber && !/^\d{6,10}$/.test(idNumber)) {
          body.fail('A national ID number is 6 to 10 digits.');
        }
        body.done();
        const identity = db
          .prepare('SELECT status FROM identity_checks WHERE user_id = ?')
          .get(caller.userId) as { status: string } | undefined;
        if (identity?.status !== 'verified') throw Problem.validation([IDENTITY_FIRST]);
        const current = verificationOf(db, caller.orgId);
        if (current?.status === 'approved')
          throw Problem.conflict('Cash-outs are already unlocked.');
        if (current?.status === 'pending') {
          throw Problem.conflict('Your ID documents are already with our team.');
        }
        db.prepare(
          `INSERT INTO kiosk_cashout_verifications (org_id, status, note, id_number, submitted_by, submitted_at)
           VALUES (?, 'pending', NULL, ?, ?, ?)
           ON CONFLICT (org_id) DO UPDATE SET status = 'pending', note = NULL, id_number = excluded.id_number,
             submitted_by = excluded.submitted_by, submitted_at = excluded.submitted_at, reviewed_at = NULL`,
        ).run(caller.orgId, idNumber, caller.userId, new Date(ctx.services.now()).toISOString());
        return created({ status: 'pending', note: null });
      },
    },
  ],
};

export const kioskPayoutsControlsArea: Area = {
  name: 'kiosk-payouts-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/kiosk/:orgId/cashout-verification',
      access: 'public',
      summary: "Review a counter's cashout verification as the platform's team would.",
      accepts: 'status ("approved" | "declined"), note?',
      answers: { 200: '{ status, note }', 404: 'nothing submitted', 422: 'an unknown status' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const status = body.raw('status');
        if (status !== 'approved' && status !== 'declined') {
          body.fail('status must be "approved" or "declined".');
        }
        const note = body.optionalText('note', 300, 'note is too long.') ?? null;
        body.done();
        const done = ctx.services.db
          .prepare(
            'UPDATE kiosk_cashout_verifications SET status = ?, note = ?, reviewed_at = ? WHERE org_id = ?',
          )
          .run(status, note, new Date(ctx.services.now()).toISOString(), ctx.params.orgId);
        if (done.changes === 0) throw Problem.notFound('That counter has submitted nothing.');
        return ok({ status, note });
      },
    },
  ],
};
