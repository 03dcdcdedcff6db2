import { useEffect, useRef, useState } from 'react';
import { useOfflineSales, useSaleEngine } from './sale-engine-context';
import { cartChangeText, heldSalesText } from './till-announcements';

/**
 * The till's one polite live region: what was added or taken off and the new total, and sales
 * the platform refused. It never takes focus; a failed charge has its own alert by the button.
 */
export function TillAnnouncer() {
  const { sale } = useSaleEngine();
  const { held } = useOfflineSales();
  const [said, setSaid] = useState({ text: '', count: 0 });
  const lines = useRef(sale.lines);
  const heldCount = useRef(held.length);

  useEffect(() => {
    const before = lines.current;
    lines.current = sale.lines;
    // A finished sale announces itself in its own sheet.
    if (sale.finished) return;
    const text = cartChangeText(before, sale.lines, sale.amounts.subtotal);
    if (text) setSaid((last) => ({ text, count: last.count + 1 }));
  }, [sale.lines, sale.amounts.subtotal, sale.finished]);

  useEffect(() => {
    const text = heldSalesText(heldCount.current, held.length);
    heldCount.current = held.length;
    if (text) setSaid((last) => ({ text, count: last.count + 1 }));
  }, [held.length]);

  return (
    <p className="tw-sr-only" role="status" aria-live="polite" aria-atomic="true">
      {/* A text said twice in a row (the same line added after a clear) must still change. */}
      {said.text}
      {said.count % 2 === 1 ? '\u00a0' : ''}
    </p>
  );
}
