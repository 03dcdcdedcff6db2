import { formatDate, toDate, type DateInput } from '../formats/date-time';

export interface Meter {
  used: number;
  limit: number;
  freeLimit?: number | null;
  subscription?: {
    plan?: { name?: string | null; units?: number | null } | null;
    expiresAt?: string | null;
  } | null;
}

export type MeterTone = 'green' | 'amber' | 'red';

/** The bar's fill (0–100) and colour, and whether the count is at its limit. */
export function meterState(
  used: number,
  limit: number,
): {
  percent: number;
  tone: MeterTone;
  full: boolean;
} {
  const percent = Math.min(100, Math.round((used / Math.max(1, limit)) * 100));
  return {
    percent,
    tone: percent >= 100 ? 'red' : percent >= 80 ? 'amber' : 'green',
    full: used >= limit,
  };
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

function expirySuffix(expiresAt: string | null | undefined): string {
  return expiresAt ? ` (until ${formatDate(expiresAt)})` : '';
}

/** The caption under the storage and team meters. */
export function capacityCaption(meter: Meter): string {
  const base = `${meter.freeLimit ?? 0} free`;
  const plan = meter.subscription?.plan;
  if (!meter.subscription || !plan) return base;
  return `${base} + ${plan.units ?? 0} from ${plan.name ?? ''}${expirySuffix(meter.subscription.expiresAt)}`;
}

/** The caption under the territory meter. */
export function territoryCaption(meter: Meter, countyName: string): string {
  const plan = meter.subscription?.plan;
  if (meter.subscription && plan) {
    return `${plural(plan.units ?? 0, 'town slot')} from ${plan.name ?? ''}${expirySuffix(meter.subscription.expiresAt)}`;
  }
  return `All of ${countyName} is already yours — subscribe to sell into towns outside it`;
}

/** "+3 towns", "+1 seat", "+100 slots". */
export function planUnits(kind: string, units: number): string {
  if (kind === 'territory') return `+${plural(units, 'town')}`;
  if (kind === 'team') return `+${plural(units, 'seat')}`;
  return `+${units} slots`;
}

/** A team member's status line. */
export function lastActiveText(
  member: { online?: boolean | null; lastSeenAt?: DateInput },
  now = Date.now(),
): string {
  if (member.online) return '🟢 Active now';
  const seen = toDate(member.lastSeenAt);
  if (!seen) return 'Never signed in here';
  const minutes = Math.round((now - seen.getTime()) / 60_000);
  if (minutes < 60) return `Last active ${minutes} min ago`;
  if (minutes < 24 * 60) return `Last active ${Math.round(minutes / 60)}h ago`;
  return `Last active ${formatDate(seen)}`;
}

/** Towns a counter may add: those outside its own county. */
export function townsOutside<T extends { regionId?: string | null }>(
  towns: readonly T[],
  countyId: string,
): T[] {
  return towns.filter((town) => town.regionId !== countyId);
}
