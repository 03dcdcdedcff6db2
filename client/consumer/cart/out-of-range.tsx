import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { formatMoney, toAmount } from '../../core/formats/money';
import { outletCategoryOf, useOutletCategories } from '../../core/formats/outlet-label';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import { useCart } from './cart-context';
import type { OutletGroup } from './cart-rules';
import { idItem } from './checkout-placing';
import { findAlternatives, type Alternative, type Serviceability } from './checkout-api';
import './cart.css';

function signed(n: number): string {
  return n > 0 ? `+${formatMoney(n)}` : `−${formatMoney(-n)}`;
}

/** An outlet too far for its riders: nearer outlets with the same items, or parcel delivery. */
export function OutOfRangeOutlet({
  group,
  zone,
  serviceability,
  accepted,
  onAccept,
}: {
  group: OutletGroup;
  zone: string;
  serviceability: Serviceability;
  accepted: boolean;
  onAccept: (on: boolean) => void;
}) {
  const api = useApiClient();
  const cart = useCart();
  const categories = useOutletCategories();
  const [search, setSearch] = useState<'idle' | 'searching' | 'done'>('idle');
  const [found, setFound] = useState<Alternative[]>([]);
  const [switching, setSwitching] = useState<Alternative | null>(null);
  const [asking, setAsking] = useState(false);
  const area = serviceability.destArea?.name ?? 'you';
  const fee = toAmount(serviceability.longHaul?.deliveryFee);

  async function look() {
    setSearch('searching');
    try {
      const answer = await findAlternatives(api, {
        kioskId: group.kioskId,
        items: group.lines.map(idItem),
        destNeighborhoodId: zone,
      });
      setFound(Array.isArray(answer.alternatives) ? answer.alternatives : []);
    } catch {
      setFound([]);
    }
    setSearch('done');
  }

  function switchTo(alt: Alternative) {
    for (const line of group.lines) cart.remove(line.key);
    for (const item of alt.items) {
      cart.add(
        {
          id: item.localProductId,
          source: 'local',
          name: item.name,
          price: toAmount(item.price),
          kioskId: alt.kioskId,
          kioskName: alt.name,
          outletCategory: alt.outletCategory,
        },
        item.qty,
      );
    }
    setSwitching(null);
  }

  if (accepted) {
    return (
      <div className="checkout-box" role="status">
        <p>
          {group.name}: parcel delivery accepted — {formatMoney(fee)} to {area}. The order is routed
          through the parcel network.
        </p>
        <Button variant="ghost" onClick={() => onAccept(false)}>
          Change
        </Button>
      </div>
    );
  }

  return (
    <div className="checkout-box">
      <p className="tw-error" role="alert">
        {serviceability.message}
      </p>
      <Button variant="ghost" disabled={search === 'searching'} onClick={() => void look()}>
        Find an outlet near {area} with these items
      </Button>
      {search === 'searching' ? <p className="tw-small">Searching outlets near {area}…</p> : null}
      {search === 'done' && found.length === 0 ? (
        <p className="tw-small">No outlet near {area} stocks these items right now.</p>
      ) : null}
      {search === 'done' && found.length > 0 ? (
        <>
          <p>Get the same items from an outlet that delivers there:</p>
          <ul className="cart-lines">
            {found.map((alt) => {
              const diff = toAmount(alt.priceDifference);
              return (
                <li key={alt.kioskId}>
                  <button type="button" className="checkout-chip" onClick={() => setSwitching(alt)}>
                    {alt.name} · {outletCategoryOf(alt.outletCategory, categories).name} ·{' '}
                    {alt.area}
                    <small>
                      items {formatMoney(toAmount(alt.itemsTotal))}
                      {diff !== 0 ? ` (${signed(diff)})` : ''} · delivery{' '}
                      {formatMoney(toAmount(alt.deliveryFee))}
                      {typeof alt.distanceKm === 'number' ? ` · ${alt.distanceKm} km away` : ''}
                    </small>
                    <span className="tw-badge">Use</span>
                  </button>
                </li>
              );
            })}
          </ul>
        </>
      ) : null}
      {serviceability.longHaul?.feasible ? (
        <Button variant="ghost" onClick={() => setAsking(true)}>
          Continue with {group.name} anyway — parcel delivery {formatMoney(fee)}
        </Button>
      ) : (
        <p className="tw-small">
          Parcel delivery isn't available from this outlet to {area} — find an outlet near the
          destination or switch to Pickup.
        </p>
      )}
      {asking ? (
        <Sheet title={group.name} onClose={() => setAsking(false)}>
          <p>
            {group.name} is far from {area} — delivery costs {formatMoney(fee)} and the order
            travels through our parcel network, routed exactly like a parcel. Are you okay with that
            fee?
          </p>
          <Button
            onClick={() => {
              onAccept(true);
              setAsking(false);
            }}
          >
            Yes, I accept the fee
          </Button>
          <Button variant="ghost" onClick={() => setAsking(false)}>
            Cancel
          </Button>
        </Sheet>
      ) : null}
      {switching ? (
        <Sheet title={switching.name} onClose={() => setSwitching(null)}>
          <p>
            {toAmount(switching.priceDifference) !== 0
              ? `Prices at ${switching.name} differ by ${signed(toAmount(switching.priceDifference))}: items ${formatMoney(toAmount(switching.itemsTotal))} + delivery ${formatMoney(toAmount(switching.deliveryFee))}.`
              : `Same prices: items ${formatMoney(toAmount(switching.itemsTotal))} + delivery ${formatMoney(toAmount(switching.deliveryFee))}.`}
          </p>
          <p>Switch your order to this outlet?</p>
          <Button onClick={() => switchTo(switching)}>Yes, switch outlet</Button>
          <Button variant="ghost" onClick={() => setSwitching(null)}>
            Cancel
          </Button>
        </Sheet>
      ) : null}
    </div>
  );
}
