import { toAmount, type Amount } from '../../core/formats/money';

export interface Cause {
  id: string;
  name: string;
  status?: string | null;
  image?: string | null;
  description?: string | null;
  category?: { name?: string | null } | null;
  neighborhood?: { name?: string | null; town?: { name?: string | null } | null } | null;
  beneficiary?: string | null;
  beneficiaryContact?: string | null;
  beneficiaryLink?: string | null;
  targetAmount?: Amount;
  raised?: Amount;
  minContribution?: Amount;
  pointsPerShilling?: number | null;
  startDate?: string | null;
  endDate?: string | null;
  deals?: Array<{
    id: string;
    title: string;
    causeAmount?: Amount;
    dealPartner?: { name?: string | null } | null;
  }> | null;
  hqProducts?: Array<{ id: string; name: string; causeAmount?: Amount }> | null;
  reports?: Array<{ id: string; period?: string | null; content?: unknown }> | null;
  _count?: { subscriptions?: number } | null;
}

export interface Donation {
  id: string;
  cause?: { id?: string; name?: string } | null;
  frequency: string;
  status: string;
  amount: Amount;
  pointsUsed?: number | null;
  pointsAwarded?: number | null;
  payment?: import('../shop/deal-rules').DealPayment | null;
}

export interface SupportedCause {
  id: string;
  name: string;
  image?: string | null;
  firstSupportedAt?: string | null;
  myTotal?: Amount;
}

/** Raised as a whole percent of the target, at most 100; null without a target. */
export function raisedPercent(raised: Amount, target: Amount): number | null {
  const t = toAmount(target);
  if (!(t > 0)) return null;
  return Math.min(100, Math.round((toAmount(raised) / t) * 100));
}

/** "{n} pts/KES 100" worth of points per 100 shillings; 0 when the cause gives none. */
export function pointsPer100(pointsPerShilling: number | null | undefined): number {
  return Math.round((pointsPerShilling ?? 0) * 100);
}

/** Points a donation earns, rounded. */
export function donationPoints(amount: number, pointsPerShilling: number | null | undefined) {
  return Math.round(amount * (pointsPerShilling ?? 0));
}

/** The love badge for n supported causes; empty for none. */
export function loveBadge(n: number): string {
  if (n >= 500) return '🌟';
  if (n >= 250) return '🕊️';
  if (n >= 100) return '🌍❤️';
  if (n >= 50) return '🌳✨';
  if (n >= 20) return '🌲';
  if (n >= 6) return '🌳';
  if (n >= 1) return '❤️'.repeat(n);
  return '';
}

const LEVELS: ReadonlyArray<[number, string]> = [
  [6, '🌳'],
  [20, '🌲'],
  [50, '🌳✨'],
  [100, '🌍❤️'],
  [250, '🕊️'],
  [500, '🌟'],
];

/** The next level above n, or null at the top. */
export function nextLevel(n: number): { level: number; icon: string } | null {
  const next = LEVELS.find(([level]) => level > n);
  return next ? { level: next[0], icon: next[1] } : null;
}

export function causesCountText(n: number): string {
  return `${n} ${n === 1 ? 'cause' : 'causes'} supported`;
}

/** The caption shared with the love card. */
export function loveCaption(
  causes: ReadonlyArray<{ id: string; name: string }>,
  pageAddress: (id: string) => string,
  webAddress: string,
): string {
  const n = causes.length;
  const lines = [
    `${loveBadge(n)} I've supported ${n} ${n === 1 ? 'cause' : 'causes'} with Tawindo!`,
    '',
    ...causes.map((c) => `💚 ${c.name}`),
    '',
    'Donate with me:',
    ...causes.slice(0, 3).map((c) => `${c.name}: ${pageAddress(c.id)}`),
  ];
  if (n > 3) lines.push('…and more in the app.');
  lines.push(`Get Tawindo → ${webAddress}`);
  return lines.join('\n');
}

/** The report's text: its summary, else the content as JSON. */
export function reportText(content: unknown): string {
  const summary = (content as { summary?: unknown } | null)?.summary;
  if (typeof summary === 'string' && summary.trim()) return summary;
  return JSON.stringify(content ?? null);
}

/** "one_time" → "one time". */
export function frequencyText(frequency: string): string {
  return frequency.replace(/_/g, ' ');
}
