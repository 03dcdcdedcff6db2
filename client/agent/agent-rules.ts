import type { LatLng } from '../core/maps/map-geometry';

// The field agent app's rules: which tabs an agent has, where a notification leads, when a
// position is worth sending, the order of the jobs at work and the age asked at a hand-over.

export type AgentFunction = 'delivery' | 'sales' | 'lead';
export type AgentTab = 'home' | 'active' | 'tasks' | 'earnings' | 'grow' | 'team';
export type GrowMode = 'retailers' | 'distributors' | 'promos' | 'polls';

/** The agent's functions; a profile without them delivers. */
export function functionsOf(profile: { functions?: readonly string[] | null } | undefined) {
  return profile?.functions ?? ['delivery'];
}

/** The tabs in the order they are shown. */
export function agentTabs(functions: readonly string[], hasTasks: boolean): AgentTab[] {
  const tabs: AgentTab[] = [];
  if (functions.includes('delivery')) tabs.push('home', 'active');
  if (functions.includes('sales') || functions.includes('lead') || hasTasks) tabs.push('tasks');
  tabs.push('earnings', 'grow');
  if (functions.includes('lead')) tabs.push('team');
  return tabs;
}

/** The tab shown: the chosen one while it exists, else Home for a delivering agent, else Grow. */
export function shownTab(chosen: AgentTab | null, tabs: readonly AgentTab[]): AgentTab {
  if (chosen && tabs.includes(chosen)) return chosen;
  return tabs.includes('home') ? 'home' : 'grow';
}

export type AgentPlace = { tab: AgentTab; mode?: GrowMode } | { sub: 'support' };

const BY_REFERENCE: Readonly<Record<string, AgentPlace | 'delivering-active' | 'delivering-home'>> =
  {
    campaign_task: { tab: 'tasks' },
    campaign_visit: { tab: 'tasks' },
    campaign: { tab: 'grow', mode: 'promos' },
    campaign_poll_item: { tab: 'grow', mode: 'polls' },
    wholesaler: { tab: 'grow', mode: 'distributors' },
    kiosk_onboarding: { tab: 'grow', mode: 'retailers' },
    kiosk: { tab: 'grow', mode: 'retailers' },
    deal_order: 'delivering-active',
    consumer_order: 'delivering-active',
    hq_order: 'delivering-active',
    parcel: 'delivering-active',
    parcel_assignment: 'delivering-home',
  };

/** Where a tapped notification leads; null when it leads nowhere for this agent. */
export function agentPlaceFor(
  notification: { type?: string | null; referenceType?: string | null },
  functions: readonly string[],
): AgentPlace | null {
  const delivers = functions.includes('delivery');
  const reference = notification.referenceType;
  if (reference === 'agent_promotion') {
    if (notification.type === 'wallet') return { tab: 'earnings' };
    return functions.includes('lead') ? { tab: 'team' } : { tab: 'grow' };
  }
  if (reference && Object.hasOwn(BY_REFERENCE, reference)) {
    const place = BY_REFERENCE[reference];
    if (place === 'delivering-active') return delivers ? { tab: 'active' } : null;
    if (place === 'delivering-home') return delivers ? { tab: 'home' } : null;
    return place;
  }
  switch (notification.type) {
    case 'wallet':
      return { tab: 'earnings' };
    case 'parcel':
      return delivers ? { tab: 'active' } : null;
    case 'onboarding':
      return delivers ? { tab: 'home' } : { tab: 'grow' };
    case 'support':
      return { sub: 'support' };
    default:
      return null;
  }
}

export const SEND_INTERVAL_MS = 60_000;
export const SEND_DISTANCE_M = 150;
const METRES_PER_DEGREE = 111_320;

/** Flat distance in metres, the east-west part scaled by the cosine of the new latitude. */
export function flatDistanceM(from: LatLng, to: LatLng): number {
  const north = (to.lat - from.lat) * METRES_PER_DEGREE;
  const east = (to.lng - from.lng) * METRES_PER_DEGREE * Math.cos((to.lat * Math.PI) / 180);
  return Math.sqrt(north * north + east * east);
}

export interface SentPosition {
  point: LatLng;
  at: number;
}

/** Whether a new position is sent: skipped only when the last was under a minute and 150 m ago. */
export function shouldSendPosition(last: SentPosition | null, point: LatLng, now: number): boolean {
  if (!last) return true;
  return now - last.at >= SEND_INTERVAL_MS || flatDistanceM(last.point, point) >= SEND_DISTANCE_M;
}

/** "today", "tomorrow" or "in {n} days" until the ID check is due (rounded up, never below 0). */
export function dueWhen(dueAt: string, now: number): string {
  const days = Math.max(0, Math.ceil((Date.parse(dueAt) - now) / 86_400_000));
  if (days === 0) return 'today';
  if (days === 1) return 'tomorrow';
  return `in ${days} days`;
}

export type JobKind = 'parcel' | 'outlet' | 'deal' | 'partner';

export interface ActiveJob<T = unknown> {
  kind: JobKind;
  /** 0: carrying, deliver next; 1: collect next. */
  stage: 0 | 1;
  job: T;
}

const KIND_ORDER: readonly JobKind[] = ['parcel', 'outlet', 'deal', 'partner'];

/** The jobs at work: carried ones first, then those to collect, by kind within a stage. */
export function activeJobs(input: {
  parcels: ReadonlyArray<{ type?: string | null }>;
  outletRuns: ReadonlyArray<{ status?: string | null }>;
  dealRuns: ReadonlyArray<{ status?: string | null }>;
  partner: ReadonlyArray<{ pickedUpAt?: string | null }>;
}): ActiveJob[] {
  const jobs: ActiveJob[] = [
    ...input.parcels.map((job) => ({
      kind: 'parcel' as const,
      stage: (job.type === 'pickup' ? 1 : 0) as 0 | 1,
      job,
    })),
    ...input.outletRuns
      .filter((job) => job.status !== 'completed')
      .map((job) => ({
        kind: 'outlet' as const,
        stage: (job.status === 'ready' ? 1 : 0) as 0 | 1,
        job,
      })),
    ...input.dealRuns
      .filter((job) => job.status !== 'delivered')
      .map((job) => ({
        kind: 'deal' as const,
        stage: (job.status === 'ready' ? 1 : 0) as 0 | 1,
        job,
      })),
    ...input.partner.map((job) => ({
      kind: 'partner' as const,
      stage: (job.pickedUpAt ? 0 : 1) as 0 | 1,
      job,
    })),
  ];
  return jobs
    .map((entry, index) => ({ entry, index }))
    .sort(
      (a, b) =>
        a.entry.stage - b.entry.stage ||
        KIND_ORDER.indexOf(a.entry.kind) - KIND_ORDER.indexOf(b.entry.kind) ||
        a.index - b.index,
    )
    .map(({ entry }) => entry);
}

/**
 * The age to confirm at a partner hand-over: the largest minimum age above 0 among the items'
 * hand-over requirements. Null while the requirements are not known, so nothing age-limited is
 * handed over unasked.
 */
export function handoverMinimumAge(
  requirementIds: ReadonlyArray<readonly string[] | null | undefined>,
  catalogue: ReadonlyArray<{ id: string; stage: string; minimumAge?: number | null }> | undefined,
): number | null {
  const ids = requirementIds.flatMap((list) => list ?? []);
  if (ids.length === 0) return 0;
  if (!catalogue) return null;
  let age = 0;
  for (const record of catalogue) {
    if (record.stage !== 'handover' || !ids.includes(record.id)) continue;
    if (typeof record.minimumAge === 'number' && record.minimumAge > age) age = record.minimumAge;
  }
  return age;
}

/** The trip load as a whole percentage of the maximum, at most 100. */
export function loadPercent(load: number | null | undefined, max: number | null | undefined) {
  if (!max || max <= 0) return 0;
  return Math.min(100, Math.round(((load ?? 0) / max) * 100));
}

/** "{n} parcel(s)". */
export function parcelsText(n: number): string {
  return `${n} parcel${n === 1 ? '' : 's'}`;
}
