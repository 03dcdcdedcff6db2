import { formatMoney } from '../core/formats/money';
import { plural } from './till-texts';

export interface AnnouncedLine {
  line: { key: string; name: string };
  qty: number;
}

/**
 * What the till says aloud when the cart changes: the line that changed and the new total, so a
 * cashier who cannot see the screen knows a scan or a tile landed. Several lines changing at once
 * (a cleared or finished sale) say only that the sale was cleared; nothing changed says nothing.
 */
export function cartChangeText(
  before: readonly AnnouncedLine[],
  after: readonly AnnouncedLine[],
  total: number,
): string | null {
  const was = new Map(before.map((entry) => [entry.line.key, entry]));
  const now = new Map(after.map((entry) => [entry.line.key, entry]));
  const changed: Array<{ name: string; delta: number }> = [];
  for (const key of new Set([...was.keys(), ...now.keys()])) {
    const delta = (now.get(key)?.qty ?? 0) - (was.get(key)?.qty ?? 0);
    const name = (now.get(key) ?? was.get(key))?.line.name || 'Item';
    if (delta !== 0) changed.push({ name, delta });
  }
  if (changed.length === 0) return null;
  if (after.length === 0) return 'Sale cleared.';
  const sum = `Total ${formatMoney(total)}.`;
  if (changed.length > 1) return sum;
  const [{ name, delta }] = changed as [{ name: string; delta: number }];
  const count = Math.abs(delta);
  const what = count === 1 ? name : `${count} × ${name}`;
  return `${delta > 0 ? 'Added' : 'Took off'} ${what}. ${sum}`;
}

/** Said when the platform refuses queued sales, which then wait under "needs attention". */
export function heldSalesText(before: number, after: number): string | null {
  if (after <= before) return null;
  return `${plural(after, 'sale')} rung up offline ${after === 1 ? 'needs' : 'need'} attention: the platform would not accept ${after === 1 ? 'it' : 'them'}.`;
}
