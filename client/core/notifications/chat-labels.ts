// The shared formats as the team chat uses them, in one place.
import { formatTime } from '../formats/date-time';
import { formatMoney } from '../formats/money';
import { outletLabel, useOutletCategories, type LabelledOutlet } from '../formats/outlet-label';
import { shortAge } from '../formats/relative-time';

export { formatMoney, shortAge };
export type { LabelledOutlet };

export type OutletLabeller = (
  outlet: LabelledOutlet | null | undefined,
  options?: { icon?: boolean },
) => string;

/** The outlet label with the platform's outlet categories, as they arrive. */
export function useOutletLabel(): OutletLabeller {
  const categories = useOutletCategories();
  return (outlet, options) => outletLabel(outlet, { categories, icon: options?.icon ?? true });
}

/** Two-digit hour and minute. */
export function messageTime(value: string | null | undefined): string {
  return formatTime(value);
}
