import type { Campaign } from '../promotions-api';

export interface Licence {
  id: string;
  status: string;
  licenseNumber?: string | null;
  holderName?: string | null;
  issuingOffice?: string | null;
  validFrom?: string | null;
  validTo?: string | null;
  daysToExpiry?: number | null;
  verificationMethod?: string | null;
  rejectionReason?: string | null;
  images?: string[] | null;
}

export const LICENCE_STATUS_LABELS: Record<string, string> = {
  pending: '⏳ With our team',
  verified: '✅ Confirmed with the issuing office',
  rejected: '❌ Not accepted',
  expired: '⚠️ Expired',
  revoked: '⛔ Withdrawn',
};

function days(n: number): string {
  return `${n} day${n === 1 ? '' : 's'}`;
}

/** The licence's expiry line. */
export function expiryLine(licence: Pick<Licence, 'validTo' | 'daysToExpiry'>): string {
  if (!licence.validTo) return 'No expiry date';
  const n = licence.daysToExpiry;
  const date = licence.validTo.slice(0, 10);
  if (n === null || n === undefined) return `Valid to ${date}`;
  if (n < 0) return `Expired ${days(-n)} ago`;
  if (n === 0) return 'Expires today';
  if (n <= 30) return `${days(n)} left — renew now`;
  return `Valid to ${date}`;
}

/** A conditional licence's line; the note gets a full stop unless it already ends a sentence. */
export function conditionalLine(note: string | null | undefined): string {
  const text = note?.trim() || 'ask us if you are not sure';
  const ended = /[.!?]$/.test(text) ? text : `${text}.`;
  return `Only if it applies to you — ${ended} Not needed to start selling.`;
}

/** What the licence card's button says, from the latest licence sent. */
export function licenceAction(licence: Pick<Licence, 'status'> | null | undefined): string {
  switch (licence?.status) {
    case undefined:
      return 'Upload this licence';
    case 'rejected':
      return 'Send a corrected copy';
    case 'expired':
    case 'revoked':
      return 'Upload the renewal';
    case 'pending':
      return 'Correct what I sent';
    default:
      return 'Upload a renewal';
  }
}

/** A licence still open to correction: the send corrects it rather than adding a new one. */
export function correctable(licence: Pick<Licence, 'status'> | null | undefined): boolean {
  return !!licence && licence.status !== 'verified' && licence.status !== 'revoked';
}

/**
 * The code in a scanned token QR: the text after its last "/" (a link ends in the code), or
 * null when nothing is left there.
 */
export function tokenFromScan(text: string): string | null {
  const code = text.slice(text.lastIndexOf('/') + 1).trim();
  return code === '' ? null : code;
}

/** The code as the platform takes it. */
export function tidyToken(code: string): string {
  return code.trim().toUpperCase();
}

/** A campaign matches on its name with its maker, or on any product's name with its sku. */
export function campaignMatches(campaign: Campaign, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  const own = `${campaign.name} ${campaign.manufacturer?.name ?? ''}`.toLowerCase();
  if (own.includes(needle)) return true;
  return (campaign.products ?? []).some((p) =>
    `${p.name} ${p.sku ?? ''}`.toLowerCase().includes(needle),
  );
}
