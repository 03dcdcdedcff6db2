import { useCachedGet } from '../api/query';
import './identity.css';

/** A rule an item carries for its buyer: an age limit, a document to show or to attach. */
export interface BuyerRequirement {
  id: string;
  name: string;
  badgeLabel: string;
  stage: 'checkout' | 'handover' | string;
  requiresUpload: boolean;
  minimumAge?: number | null;
  /** The law the rule rests on, for the counter's small print. */
  legalBasis?: string | null;
}

export const buyerRequirementKeys = { all: ['buyer-requirements'] as const };

export function useBuyerRequirements() {
  return useCachedGet<BuyerRequirement[]>(buyerRequirementKeys.all, '/buyer-requirements');
}

/** The records of `ids`, in their order; ids the platform does not list are dropped. */
export function resolveRequirements(
  list: readonly BuyerRequirement[] | undefined,
  ids: readonly string[] | null | undefined,
): BuyerRequirement[] {
  const byId = new Map((list ?? []).map((r) => [r.id, r]));
  return (ids ?? []).flatMap((id) => {
    const found = byId.get(id);
    return found ? [found] : [];
  });
}

/** The documents the buyer attaches when ordering. */
export function checkoutUploads(records: readonly BuyerRequirement[]): BuyerRequirement[] {
  return records.filter((r) => r.stage === 'checkout' && r.requiresUpload);
}

/** What whoever hands the item over checks. */
export function handoverChecks(records: readonly BuyerRequirement[]): BuyerRequirement[] {
  return records.filter((r) => r.stage === 'handover');
}

/** The notice a buyer reads before ordering; empty when nothing is asked of them. */
export function buyerNoticeText(records: readonly BuyerRequirement[]): string {
  const uploads = checkoutUploads(records);
  const checks = handoverChecks(records);
  const sentences: string[] = [];
  if (uploads.length > 0) {
    sentences.push(
      `You will be asked to attach your ${uploads.map((r) => r.name.toLowerCase()).join(' and ')} when you order — it goes to the shop for somebody there to check.`,
    );
  }
  for (const check of checks) {
    sentences.push(
      typeof check.minimumAge === 'number'
        ? `You must be ${check.minimumAge} or over — whoever hands it to you will check.`
        : `You will be asked for your ${check.name.toLowerCase()} when it is handed to you.`,
    );
  }
  return sentences.join(' ');
}

/** Usage: `<RequirementBadges ids={product.requirementIds} size="small" />` */
export function RequirementBadges({
  ids,
  size = 'small',
}: {
  ids: readonly string[] | null | undefined;
  size?: 'small' | 'medium';
}) {
  const list = useBuyerRequirements();
  const records = resolveRequirements(list.data, ids);
  if (records.length === 0) return null;
  return (
    <span className={`tw-requirement-badges tw-requirement-badges-${size}`}>
      {records.map((r) => (
        <span key={r.id} className="tw-requirement-badge">
          {r.badgeLabel}
        </span>
      ))}
    </span>
  );
}

/** Usage: `<BuyerNotice ids={product.requirementIds} />` above the order button. */
export function BuyerNotice({ ids }: { ids: readonly string[] | null | undefined }) {
  const list = useBuyerRequirements();
  const text = buyerNoticeText(resolveRequirements(list.data, ids));
  if (!text) return null;
  return (
    <p className="tw-buyer-notice" role="note">
      {text}
    </p>
  );
}
