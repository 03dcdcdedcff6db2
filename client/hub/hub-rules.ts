import type { ListEnvelope } from '../core/api/api-client';

/** Why a parcel is held, in the order offered; the first is the default. */
export const HOLD_REASONS = [
  'damaged_package',
  'incorrect_address',
  'payment_pending',
  'security_check',
  'capacity_full',
  'documentation_missing',
  'recipient_unreachable',
  'other',
] as const;

/** What became of a parcel of a fleet load, in the order a tap moves through them. */
export const RECEIVE_OUTCOMES = ['received', 'missing', 'damaged', 'other'] as const;
export type ReceiveOutcome = (typeof RECEIVE_OUTCOMES)[number];

/** The shelf filters after "All". */
export const SHELF_FILTERS = ['at_node', 'awaiting_dispatch', 'held'] as const;

/**
 * The next outcome of a tapped tag. A parcel starts unchecked (null): the first tap says it
 * is here, and after "other" comes "received" again.
 */
export function nextOutcome(outcome: ReceiveOutcome | null): ReceiveOutcome {
  if (outcome === null) return 'received';
  return RECEIVE_OUTCOMES[(RECEIVE_OUTCOMES.indexOf(outcome) + 1) % RECEIVE_OUTCOMES.length];
}

export interface ExpectedParcel {
  id: string;
  trackingCode: string;
  receiverName?: string | null;
  weight?: number | string | null;
}

export type Outcomes = Readonly<Record<string, ReceiveOutcome>>;

export function uncheckedCount(expected: readonly ExpectedParcel[], outcomes: Outcomes): number {
  return expected.filter((p) => !Object.hasOwn(outcomes, p.id)).length;
}

/**
 * The receive request's items: every expected parcel with its outcome, or null while any
 * parcel is unchecked, so a load is never received on nobody's look.
 */
export function receiveItems(
  expected: readonly ExpectedParcel[],
  outcomes: Outcomes,
): Array<{ parcelId: string; outcome: ReceiveOutcome }> | null {
  if (expected.length === 0 || uncheckedCount(expected, outcomes) > 0) return null;
  return expected.map((p) => ({ parcelId: p.id, outcome: outcomes[p.id] }));
}

/**
 * The parcel of the load a scanned code names: the code itself, or a link or label text that
 * ends with it. Null when the code is on no parcel of the manifest.
 */
export function scannedParcel(
  expected: readonly ExpectedParcel[],
  scanned: string,
): ExpectedParcel | null {
  const text = scanned.trim().toUpperCase();
  if (text === '') return null;
  return (
    expected.find((p) => {
      const code = p.trackingCode.toUpperCase();
      return text === code || text.endsWith(`/${code}`) || text.endsWith(`=${code}`);
    }) ?? null
  );
}

/** A status as words: "awaiting_dispatch" → "Awaiting dispatch". */
export function statusText(status: string): string {
  const words = status.replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** A hold reason as shown: its value with spaces for "_". */
export function reasonText(reason: string): string {
  return reason.replace(/_/g, ' ');
}

export interface HubParcel {
  id: string;
  trackingCode: string;
  status: string;
  destNeighborhood?: { name?: string | null } | null;
  currentAgent?: { code?: string | null } | null;
  receiverName?: string | null;
  weight?: number | string | null;
  routeId?: string | null;
}

/** The line under a parcel's tracking code: where it goes, who brings it, where it stands. */
export function parcelLine(parcel: HubParcel): string {
  const dest = parcel.destNeighborhood?.name || '—';
  const agent = parcel.currentAgent?.code ? ` · from ${parcel.currentAgent.code}` : '';
  return `${dest}${agent} · ${statusText(parcel.status)}`;
}

/** "{weight} kg", the weight as a number whether the API sends a number or a text. */
export function weightText(weight: number | string | null | undefined): string {
  const value = Number(weight ?? 0);
  return `${Number.isFinite(value) ? value : 0} kg`;
}

/** A dispatch button: the count after the label, left out when nothing is chosen. */
export function dispatchLabel(label: string, count: number): string {
  return count > 0 ? `${label} ${count}` : label;
}

/** The custody PIN as typed: digits only, at most six. */
export function custodyPin(typed: string): string {
  return typed.replace(/\D/g, '').slice(0, 6);
}

export function vehicleLabel(vehicle: { registration: string; type: string }): string {
  return `${vehicle.registration} (${vehicle.type})`;
}

export function agentLabel(agent: { code: string; user?: { fullName?: string | null } | null }) {
  return `${agent.user?.fullName || agent.code} (${agent.code})`;
}

/** The list total of a paged answer (`meta.pagination.total`, else a top-level `total`). */
export function listTotal(envelope: ListEnvelope<unknown> | undefined): number {
  const total = envelope?.meta?.pagination?.total ?? envelope?.total;
  return typeof total === 'number' ? total : 0;
}

/** Toggles one id in a selection. */
export function toggled(selection: readonly string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id];
}
