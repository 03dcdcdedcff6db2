import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCurrency } from '../../core/formats/currency';
import { FavouriteButton } from '../../core/payments/favourites';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon, type IconName } from '../../core/widgets/icon';
import { Spinner } from '../../core/widgets/spinner';
import { useConsumerNavigation } from '../consumer-navigation';
import type { TargetKind } from '../consumer-places';
import { useFavourites, type FavouriteItem } from './shop-api';
import './shop.css';

const KINDS: ReadonlyArray<{ kind: string; label: string; icon: IconName }> = [
  { kind: 'product', label: 'Products', icon: 'parcel' },
  { kind: 'deal', label: 'Deals', icon: 'gift' },
  { kind: 'stay', label: 'Stays', icon: 'stay' },
  { kind: 'event', label: 'Experiences', icon: 'ticket' },
  { kind: 'outlet', label: 'Outlets', icon: 'outlet' },
];

const dayMonth = (iso: string) =>
  new Date(iso).toLocaleDateString('en-KE', { day: 'numeric', month: 'short' });

/** What the customer kept, by kind, each leading back to the item. */
export function FavouritesView() {
  const nav = useConsumerNavigation();
  const answer = useFavourites();
  const [kind, setKind] = useState<string | null>(null);
  if (answer.isPending) return <Spinner />;
  const items = Array.isArray(answer.data?.items) ? answer.data.items : [];
  if (items.length === 0) {
    return (
      <EmptyText>
        Nothing kept yet. Tap <Icon name="bookmark" label="bookmark" /> on a product, a deal, a
        stay, an experience or a status and it lands here — and it stays after the status goes.
      </EmptyText>
    );
  }
  const present = KINDS.filter((k) => items.some((i) => i.kind === k.kind));
  const shown = kind ? items.filter((i) => i.kind === kind) : items;
  const open = (item: FavouriteItem) => {
    if (item.kind === 'outlet') nav.openShop(item.id);
    else nav.openTarget({ kind: item.kind as TargetKind, id: item.id });
  };
  return (
    <div className="shop-tab">
      {present.length > 1 ? (
        <div className="shop-chip-row" role="radiogroup" aria-label="Kind">
          <button
            type="button"
            role="radio"
            aria-checked={kind === null}
            className="shop-filter-chip"
            onClick={() => setKind(null)}
          >
            All {items.length}
          </button>
          {present.map((k) => (
            <button
              key={k.kind}
              type="button"
              role="radio"
              aria-checked={kind === k.kind}
              className="shop-filter-chip"
              onClick={() => setKind(k.kind)}
            >
              {k.label} {items.filter((i) => i.kind === k.kind).length}
            </button>
          ))}
        </div>
      ) : null}
      <ul className="shop-rows">
        {shown.map((item) => (
          <FavouriteRow key={`${item.kind}:${item.id}`} item={item} onOpen={() => open(item)} />
        ))}
      </ul>
    </div>
  );
}

function FavouriteRow({ item, onOpen }: { item: FavouriteItem; onOpen: () => void }) {
  const api = useApiClient();
  const { price } = useCurrency();
  const image = api.resolveMediaUrl(item.imageUrl);
  const fallback = KINDS.find((k) => k.kind === item.kind)?.icon ?? 'bookmark';
  let line: string;
  if (!item.available) line = 'No longer available';
  else if (item.price !== null && item.price !== undefined && item.price !== '') {
    line = `${item.priceFrom ? 'From ' : ''}${price(item.price)}`;
  } else if (item.startsAt) line = `On ${dayMonth(item.startsAt)}`;
  else if (item.endsAt) line = `Ends ${dayMonth(item.endsAt)}`;
  else line = item.kind === 'outlet' ? 'Open their shop' : 'Tap to see it';
  return (
    <li className="shop-row">
      <button type="button" className="shop-row-main" onClick={onOpen}>
        <span className="shop-row-picture">
          {image ? (
            <img src={image} alt="" />
          ) : item.icon ? (
            <span aria-hidden="true">{item.icon}</span>
          ) : (
            <Icon name={fallback} decorative />
          )}
        </span>
        <span className="shop-row-text">
          <strong>{item.name}</strong>
          {item.subtitle ? <span className="tw-small">{item.subtitle}</span> : null}
          <span className="tw-small">
            {line}
            {item.available && item.wasPrice && item.price ? (
              <>
                {' '}
                <s>{price(item.wasPrice)}</s>
              </>
            ) : null}
          </span>
        </span>
      </button>
      <FavouriteButton target={{ kind: item.kind, id: item.id }} />
    </li>
  );
}
