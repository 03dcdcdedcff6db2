import { useCallback, useEffect, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { toAmount } from '../../core/formats/money';
import type { CartGroups, CombinedQuote, HqQuote } from './cart-rules';
import { hqItem, idItem, outletItem } from './checkout-placing';
import { quoteCombined, quoteHq, quoteOutlet, type Serviceability } from './checkout-api';

export type QuoteState = 'loading' | 'ready' | 'failed';

export interface OutletQuoteState {
  state: QuoteState;
  fee: number;
  serviceability: Serviceability | null;
}

export interface DeliveryQuotes {
  hq: { state: QuoteState; quote: HqQuote | null };
  outlets: Record<string, OutletQuoteState>;
  combined: CombinedQuote | null;
  /** The body of the combined quote, sent again to book the delivery group. */
  combinedBody: Record<string, unknown> | null;
  /** Every delivery fee the total needs has arrived. */
  ready: boolean;
  retry: () => void;
}

/**
 * The delivery quotes of a basket, worked out again on every change of fulfilment, area or
 * lines. A failed quote leaves its fee unknown (and checkout shut) until a retry answers.
 */
export function useDeliveryQuotes(
  groups: CartGroups,
  deliver: boolean,
  zone: string,
): DeliveryQuotes {
  const api = useApiClient();
  const [run, setRun] = useState(0);
  const [hq, setHq] = useState<DeliveryQuotes['hq']>({ state: 'ready', quote: null });
  const [outlets, setOutlets] = useState<Record<string, OutletQuoteState>>({});
  const [combined, setCombined] = useState<CombinedQuote | null>(null);
  const [combinedBody, setCombinedBody] = useState<Record<string, unknown> | null>(null);
  const active = deliver && zone !== '';
  const signature = JSON.stringify([
    active,
    zone,
    groups.hqLines.map((l) => [l.key, l.qty]),
    groups.outlets.map((g) => [g.kioskId, g.lines.map((l) => [l.key, l.qty])]),
    run,
  ]);

  useEffect(() => {
    let stale = false;
    setCombined(null);
    setCombinedBody(null);
    if (!active) {
      setHq({ state: 'ready', quote: null });
      setOutlets({});
      return;
    }
    const hasHq = groups.hqLines.length > 0;
    setHq({ state: hasHq ? 'loading' : 'ready', quote: null });
    setOutlets(
      Object.fromEntries(
        groups.outlets.map((g) => [g.kioskId, { state: 'loading', fee: 0, serviceability: null }]),
      ),
    );
    void (async () => {
      if (hasHq) {
        try {
          const quote = await quoteHq(api, {
            items: groups.hqLines.map(hqItem),
            destNeighborhoodId: zone,
          });
          if (stale) return;
          setHq({
            state: 'ready',
            quote: {
              deliveryFee: toAmount(quote.deliveryFee),
              intlDeliveryFee: toAmount(quote.intlDeliveryFee),
            },
          });
        } catch {
          if (!stale) setHq({ state: 'failed', quote: null });
        }
      }
      const outOfRange = new Set<string>();
      // One outlet after the other, as the platform quotes them.
      for (const g of groups.outlets) {
        let next: OutletQuoteState;
        try {
          const answer = await quoteOutlet(api, {
            kioskId: g.kioskId,
            items: g.lines.map(outletItem),
            destNeighborhoodId: zone,
          });
          const far = answer.serviceable === false && !!answer.serviceability;
          if (far) outOfRange.add(g.kioskId);
          next = {
            state: 'ready',
            fee: far ? 0 : toAmount(answer.deliveryFee),
            serviceability: far ? answer.serviceability! : null,
          };
        } catch {
          next = { state: 'failed', fee: 0, serviceability: null };
        }
        if (stale) return;
        setOutlets((o) => ({ ...o, [g.kioskId]: next }));
      }
      const near = groups.outlets.filter((g) => !outOfRange.has(g.kioskId));
      if ((groups.domestic.length > 0 ? 1 : 0) + near.length < 2) return;
      const body = {
        destNeighborhoodId: zone,
        ...(groups.domestic.length > 0 ? { hqItems: groups.domestic.map(idItem) } : {}),
        kioskGroups: near.map((g) => ({ kioskId: g.kioskId, items: g.lines.map(idItem) })),
      };
      try {
        const quote = await quoteCombined(api, body);
        if (stale) return;
        setCombined({
          ...quote,
          consolidatedTotal: toAmount(quote.consolidatedTotal),
          separateTotal: toAmount(quote.separateTotal),
          savings: toAmount(quote.savings),
          sources: (quote.sources ?? []).map((s) => ({ ...s, fee: toAmount(s.fee) })),
        });
        setCombinedBody(body);
      } catch {
        // No combined delivery: each order travels at its own fee.
      }
    })();
    return () => {
      stale = true;
    };
    // The signature holds everything the quotes depend on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [signature]);

  const retry = useCallback(() => setRun((n) => n + 1), []);
  const outletsReady = groups.outlets.every((g) => outlets[g.kioskId]?.state === 'ready');
  return {
    hq,
    outlets,
    combined,
    combinedBody,
    ready: !active || (hq.state === 'ready' && outletsReady),
    retry,
  };
}
