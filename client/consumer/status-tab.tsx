import { useEffect, useRef, useState } from 'react';
import { useCurrency } from '../core/formats/currency';
import { distanceLabel } from '../core/formats/distance-label';
import { outletCategoryOf, useOutletCategories } from '../core/formats/outlet-label';
import { clipLength, shortAge } from '../core/formats/relative-time';
import type { FeedReel } from '../core/status/status-types';
import { Button } from '../core/widgets/button';
import { Spinner } from '../core/widgets/spinner';
import { reelIcon } from './consumer-home-rules';
import { useZoneFeed } from './consumer-home';
import { useConsumerNavigation } from './consumer-navigation';
import { LocationChip, LocationSheet } from './location';
import { numericPrice } from './search-rules';
import { StatusCover } from './status-cover';

export const WEEK_LINE =
  'Status posts disappear a week after they go up, so this is only ever today’s.';
/** The next page is asked for when the end marker is this close below the window. */
export const LOAD_AHEAD_PX = 400;

function ReelTile({ reel, wide, onOpen }: { reel: FeedReel; wide: boolean; onOpen: () => void }) {
  const { price } = useCurrency();
  const categories = useOutletCategories();
  const outlet = reel.reel.kind === 'outlet';
  const icon = outlet
    ? outletCategoryOf(reel.poster?.outletCategory ?? null, categories).icon
    : reelIcon(reel.reel.kind);
  const platform = reel.poster?.kind === 'platform';
  let name = platform ? null : (reel.poster?.name ?? null);
  if (name && name === reel.title && outlet)
    name = outletCategoryOf(reel.poster?.outletCategory ?? null, categories).name;
  const amount = numericPrice(reel.cover.item?.price ?? reel.price);
  const unseen = reel.unseen ?? 0;
  return (
    <button
      type="button"
      className={wide ? 'consumer-status-tile is-wide' : 'consumer-status-tile'}
      onClick={onOpen}
    >
      <StatusCover post={reel.cover} />
      <span className="consumer-status-tile-top">
        {shortAge(reel.postedAt ?? reel.cover.postedAt)}
        {unseen > 0 ? (
          <span className="consumer-new"> · {unseen} new</span>
        ) : reel.count && reel.count > 1 ? (
          ` · ${reel.count}`
        ) : null}
        {reel.cover.kind === 'video' ? ` · ${clipLength(reel.cover.durationMs) ?? 'Clip'}` : ''}
      </span>
      <span className="consumer-status-tile-text">
        <strong>{reel.title}</strong>
        <span className="tw-small">
          <span aria-hidden="true">{icon}</span> {name ?? ''}
        </span>
        <span className="tw-small">
          {amount !== null
            ? `${reel.cover.item?.priceFrom || reel.priceFrom ? 'from ' : ''}${price(amount)} · `
            : ''}
          {distanceLabel(reel.reach, reel.distanceKm)}
        </span>
      </span>
    </button>
  );
}

/** The Status tab: the zone's reels, a page at a time as the list nears its end. */
export function StatusTab() {
  const { profile, feed, pages, reels } = useZoneFeed();
  const nav = useConsumerNavigation();
  const [locating, setLocating] = useState(false);
  const marker = useRef<HTMLDivElement>(null);
  const first = pages[0];
  const area = first?.area?.name ?? null;
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = feed;

  useEffect(() => {
    const check = () => {
      const el = marker.current;
      if (!el || !hasNextPage || isFetchingNextPage) return;
      if (el.getBoundingClientRect().top - window.innerHeight < LOAD_AHEAD_PX) void fetchNextPage();
    };
    check();
    // Any container may be the one that scrolls.
    window.addEventListener('scroll', check, true);
    window.addEventListener('resize', check);
    return () => {
      window.removeEventListener('scroll', check, true);
      window.removeEventListener('resize', check);
    };
  }, [hasNextPage, isFetchingNextPage, fetchNextPage, reels.length]);

  const open = (index: number) =>
    nav.openViewer({ source: { type: 'consumer-feed', start: index } });
  const bands = first?.bands ?? {};

  return (
    <div className="consumer-status-tab">
      <div className="consumer-status-head">
        <LocationChip profile={profile.data} onOpen={() => setLocating(true)} />
        <button type="button" className="consumer-link" onClick={() => setLocating(true)}>
          {first?.area ? 'Change area' : 'Set area'}
        </button>
      </div>
      {!first ? (
        feed.isError ? null : (
          <Spinner />
        )
      ) : reels.length === 0 ? (
        <div className="consumer-status-empty">
          <p>
            {area ? `Nothing is being shown around ${area} yet.` : 'Nothing is being shown yet.'}
          </p>
          <p className="tw-small">{WEEK_LINE}</p>
          <Button variant="ghost" onClick={() => setLocating(true)}>
            {first.area ? 'Look somewhere else' : 'Set your area'}
          </Button>
        </div>
      ) : (
        <>
          <div className="consumer-status-grid">
            {reels.map((reel, index) => (
              <ReelTile key={reel.key} reel={reel} wide={index === 0} onOpen={() => open(index)} />
            ))}
          </div>
          <div ref={marker} className="consumer-status-end">
            {isFetchingNextPage ? <Spinner size="small" /> : null}
            {!hasNextPage
              ? `That’s everything live right now — ${bands.local ?? 0} near you, ${bands.platform ?? 0} on Tawindo.`
              : null}
          </div>
        </>
      )}
      {locating ? (
        <LocationSheet profile={profile.data} onClose={() => setLocating(false)} />
      ) : null}
    </div>
  );
}
