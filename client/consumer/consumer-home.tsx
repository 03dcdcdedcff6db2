import { useCallback, useState, type ReactNode } from 'react';
import { useApiClient } from '../core/api/api-context';
import { useCurrency } from '../core/formats/currency';
import type { FeedReel } from '../core/status/status-types';
import { EmptyText } from '../core/widgets/empty-text';
import { Icon, type IconName } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { useConsumerProfile, useHotDeals, useStatusFeed, type HotDeal } from './consumer-api';
import {
  HOT_DEAL_ROWS,
  hotDealBadgeTone,
  hotDealPlace,
  hotDealPricePrefix,
  stripReels,
} from './consumer-home-rules';
import { useConsumerNavigation } from './consumer-navigation';
import type { ConsumerPlace } from './consumer-places';
import {
  LocationChip,
  LocationSheet,
  useFirstRunPosition,
  usePendingLocationCopy,
} from './location';
import { feedZone, zoneKey } from './location-rules';
import { TwinLauncher } from './helper/twin-sheet';
import { fetchDeal } from './shop/shop-api';
import { StatusCover } from './status-cover';
import './consumer-frame.css';

const TILES: ReadonlyArray<{ label: string; icon: IconName; place: ConsumerPlace }> = [
  { label: 'Products', icon: 'shopping-bag', place: { deals: 'products' } },
  { label: 'Outlets', icon: 'outlet', place: { shop: null } },
  { label: 'Experiences', icon: 'ticket', place: { deals: 'events' } },
  { label: 'Stays', icon: 'stay', place: { deals: 'stays' } },
];

function StripHead({ title, onSeeAll }: { title: string; onSeeAll: () => void }) {
  return (
    <div className="consumer-strip-head">
      <h2>{title}</h2>
      <button type="button" className="consumer-link" onClick={onSeeAll}>
        See all
      </button>
    </div>
  );
}

/** The feed of the customer's zone, shared by Home's strip, the Status tab and the viewer. */
export function useZoneFeed() {
  const profile = useConsumerProfile();
  const zone = feedZone(profile.data);
  const key = zoneKey(zone);
  const feed = useStatusFeed(key, zone, profile.isSuccess);
  const pages = feed.data?.pages ?? [];
  const reels = pages.flatMap((p) => (Array.isArray(p?.items) ? p.items : []));
  return { profile, feed, pages, reels, zoneKey: key };
}

/**
 * The count and the poster's name under a reel's cover. The button is named by its content: the
 * name, then whether there is something new; the count is only drawn (the cover says nothing).
 */
export function ReelTileText({ reel }: { reel: FeedReel }) {
  return (
    <>
      {reel.count && reel.count > 1 ? (
        <span className="consumer-reel-count" aria-hidden="true">
          {reel.count}
        </span>
      ) : null}
      <span className="consumer-reel-name">{reel.poster?.name ?? reel.title ?? 'Status'}</span>
      {(reel.unseen ?? 0) > 0 ? <span className="tw-sr-only">, new posts</span> : null}
    </>
  );
}

function AvailableStrip() {
  const { feed, reels } = useZoneFeed();
  const nav = useConsumerNavigation();
  if (!feed.isSuccess || reels.length === 0) return null;
  const shown = stripReels(reels);
  return (
    <section className="consumer-strip" aria-label="Available to you">
      <StripHead title="Available to you" onSeeAll={() => nav.openTab('status')} />
      <div className="consumer-strip-row">
        {shown.map((reel) => (
          <button
            key={reel.key}
            type="button"
            className={(reel.unseen ?? 0) > 0 ? 'consumer-reel is-unseen' : 'consumer-reel'}
            onClick={() =>
              nav.openViewer({ source: { type: 'consumer-feed', start: reels.indexOf(reel) } })
            }
          >
            <span className="consumer-reel-ring" aria-hidden="true">
              <StatusCover post={reel.cover} />
            </span>
            <ReelTileText reel={reel} />
          </button>
        ))}
      </div>
    </section>
  );
}

function HotDealRow({ deal, onOpen }: { deal: HotDeal; onOpen: () => void }) {
  const api = useApiClient();
  const { price } = useCurrency();
  const image = api.resolveMediaUrl(deal.imageUrl);
  const tone = hotDealBadgeTone(deal);
  return (
    <li>
      <button type="button" className="consumer-hot-deal" onClick={onOpen}>
        <span className="consumer-hot-picture">
          {image ? (
            <img src={image} alt="" />
          ) : (
            <span aria-hidden="true">{deal.emoji ?? '🔥'}</span>
          )}
        </span>
        <span className="consumer-hot-text">
          <strong>{deal.title}</strong>
          {deal.subtitle ? <span className="tw-small">{deal.subtitle}</span> : null}
        </span>
        <span className="consumer-hot-side">
          {deal.price !== null && deal.price !== undefined && deal.price !== '' ? (
            <span className="consumer-price">
              {hotDealPricePrefix(deal.kind)}
              {price(deal.price)}
            </span>
          ) : null}
          {deal.badge ? <span className={`consumer-badge is-${tone}`}>{deal.badge}</span> : null}
        </span>
      </button>
    </li>
  );
}

function HotDeals({
  onOpenDeal,
}: {
  onOpenDeal: (dealId: string, fallback: ConsumerPlace) => void;
}) {
  const profile = useConsumerProfile();
  const nav = useConsumerNavigation();
  const area = profile.data?.neighborhood?.id ?? null;
  const deals = useHotDeals(area, profile.isSuccess || profile.isError);
  const rows = Array.isArray(deals.data) ? deals.data.slice(0, HOT_DEAL_ROWS) : [];
  let body: ReactNode;
  if (deals.isPending) body = <Spinner />;
  else if (rows.length === 0)
    body = <EmptyText>Nothing hot right now — check back soon.</EmptyText>;
  else
    body = (
      <ul className="consumer-hot-list">
        {rows.map((deal) => (
          <HotDealRow
            key={deal.id}
            deal={deal}
            onOpen={() =>
              deal.kind === 'deal'
                ? onOpenDeal(deal.refId, hotDealPlace(deal))
                : nav.go(hotDealPlace(deal))
            }
          />
        ))}
      </ul>
    );
  return (
    <section className="consumer-strip" aria-label="Hot deals">
      <StripHead title="Hot deals" onSeeAll={() => nav.openDeals('products')} />
      {body}
    </section>
  );
}

/**
 * Home: the place, search, the four ways in, what is on show nearby, the hot deals and the
 * shopping helper's launcher.
 */
export function ConsumerHome({ prompt }: { prompt?: ReactNode }) {
  const api = useApiClient();
  const nav = useConsumerNavigation();
  const profile = useConsumerProfile();
  const [locating, setLocating] = useState(false);
  const [tick, setTick] = useState(0);
  const stored = useCallback(() => setTick((t) => t + 1), []);
  useFirstRunPosition(stored);
  usePendingLocationCopy(profile.data, tick);

  const openDeal = (dealId: string, fallback: ConsumerPlace) => {
    fetchDeal(api, dealId)
      .then((deal) => nav.openTarget({ kind: 'deal', id: deal.id }))
      .catch(() => nav.go(fallback));
  };

  return (
    <div className="consumer-home">
      {prompt}
      <LocationChip profile={profile.data} onOpen={() => setLocating(true)} />
      <button type="button" className="consumer-search-bar" onClick={() => nav.setSearchOpen(true)}>
        <Icon name="search" decorative />
        Search products, experiences, stays…
      </button>
      <div className="consumer-tiles">
        {TILES.map((tile) => (
          <button
            key={tile.label}
            type="button"
            className="consumer-tile"
            onClick={() => nav.go(tile.place)}
          >
            <Icon name={tile.icon} decorative />
            {tile.label}
          </button>
        ))}
      </div>
      <AvailableStrip />
      <HotDeals onOpenDeal={openDeal} />
      <TwinLauncher />
      {locating ? (
        <LocationSheet profile={profile.data} onClose={() => setLocating(false)} />
      ) : null}
    </div>
  );
}
