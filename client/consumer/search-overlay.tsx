import { Segmented } from '../core/widgets/segmented';
import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { useCurrency } from '../core/formats/currency';
import { distanceLabel } from '../core/formats/distance-label';
import { outletCategoryOf, useOutletCategories } from '../core/formats/outlet-label';
import { clipLength, shortAge } from '../core/formats/relative-time';
import { useBackAction } from '../core/startup/back-actions';
import { Spinner } from '../core/widgets/spinner';
import {
  useStatusSearch,
  useSuggestions,
  type StatusSearchItem,
  type Suggestion,
} from './consumer-api';
import { useConsumerNavigation } from './consumer-navigation';
import { currentPosition, hasGeolocation } from './location-rules';
import {
  DISCOVER_FIX_TIMEOUT_MS,
  FALLBACK_POSITION,
  KIND_CHIPS,
  MIN_QUERY,
  SEARCH_DEBOUNCE_MS,
  discoverItemPlace,
  durationLabel,
  numericPrice,
  suggestionTarget,
} from './search-rules';
import { WEEK_LINE } from './status-tab';

const KIND_ICONS: Readonly<Record<string, string>> = {
  product: '🏷️',
  shop_item: '🛍️',
  deal: '🎁',
  event: '🎟️',
  hotel: '🛏️',
  service: '📅',
};

/** The search text as typed, and as taken 180 ms after the last keystroke. */
function useSettledText(text: string): string {
  const [settled, setSettled] = useState(text.trim());
  useEffect(() => {
    const timer = window.setTimeout(() => setSettled(text.trim()), SEARCH_DEBOUNCE_MS);
    return () => window.clearTimeout(timer);
  }, [text]);
  return settled;
}

/** Discover's position: asked once per display, the city centre when there is none. */
function useSearchPosition() {
  const [position, setPosition] = useState<{ lat: number; lng: number } | null>(null);
  const asked = useRef(false);
  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    if (!hasGeolocation()) {
      setPosition(FALLBACK_POSITION);
      return;
    }
    void currentPosition(DISCOVER_FIX_TIMEOUT_MS).then((p) => setPosition(p ?? FALLBACK_POSITION));
  }, []);
  return position;
}

function SuggestionPicture({ s }: { s: Suggestion }) {
  const api = useApiClient();
  const url = api.resolveMediaUrl(s.imageUrl);
  const [failed, setFailed] = useState(false);
  if (!url || failed) {
    return (
      <span className="consumer-suggestion-picture" aria-hidden="true">
        {KIND_ICONS[s.kind] ?? '🔎'}
      </span>
    );
  }
  return (
    <span className="consumer-suggestion-picture">
      <img src={url} alt="" onError={() => setFailed(true)} />
    </span>
  );
}

function SuggestionRow({ s, onOpen }: { s: Suggestion; onOpen: () => void }) {
  const { price } = useCurrency();
  const categories = useOutletCategories();
  const category = outletCategoryOf(s.outletCategory ?? null, categories);
  const amount = numericPrice(s.price);
  return (
    <li>
      <button type="button" className="consumer-suggestion" onClick={onOpen}>
        <SuggestionPicture s={s} />
        <span className="consumer-suggestion-text">
          <strong>
            {s.label}
            {s.hasStatus ? (
              <span
                className="consumer-live-dot"
                role="img"
                aria-label="Being shown right now — see Discover"
                title="Being shown right now — see Discover"
              />
            ) : null}
          </strong>
          {s.kioskName ? (
            <span className="tw-small">
              at {category.icon} {s.kioskName} · {category.name}
            </span>
          ) : null}
          <span className="tw-small">
            {amount !== null ? `${s.priceFrom ? 'from ' : ''}${price(amount)}` : ''}
            {amount !== null && typeof s.durationMinutes === 'number' ? ' · ' : ''}
            {typeof s.durationMinutes === 'number' ? durationLabel(s.durationMinutes) : ''}
          </span>
        </span>
        <span className="consumer-kind-chip">{KIND_CHIPS[s.kind] ?? ''}</span>
      </button>
    </li>
  );
}

function DiscoverTile({
  item,
  wide,
  onOpen,
}: {
  item: StatusSearchItem;
  wide: boolean;
  onOpen: () => void;
}) {
  const api = useApiClient();
  const { price } = useCurrency();
  const categories = useOutletCategories();
  const amount = numericPrice(item.item?.price);
  const media = api.resolveMediaUrl(item.kind === 'video' ? item.posterUrl || item.url : item.url);
  return (
    <button
      type="button"
      className={wide ? 'consumer-status-tile is-wide' : 'consumer-status-tile'}
      onClick={onOpen}
    >
      <span className="consumer-cover">
        {item.kind === 'video' && !item.posterUrl ? (
          <video src={media} muted playsInline preload="metadata" aria-hidden="true" />
        ) : (
          <img src={media} alt="" loading="lazy" />
        )}
      </span>
      <span className="consumer-status-tile-top">
        {shortAge(item.postedAt)}
        {item.kind === 'video' ? ` · ${clipLength(item.durationMs) ?? 'Clip'}` : ''}
      </span>
      <span className="consumer-status-tile-text">
        <strong>{item.item?.name || item.matchedText}</strong>
        {item.outlet ? (
          <span className="tw-small">
            {outletCategoryOf(item.outlet.outletCategory, categories).icon} {item.outlet.name}
          </span>
        ) : null}
        <span className="tw-small">
          {amount !== null ? `${item.item?.priceFrom ? 'from ' : ''}${price(amount)} · ` : ''}
          {distanceLabel(item.proximity?.reach, item.proximity?.distanceKm)}
        </span>
      </span>
    </button>
  );
}

/** The full-window search: suggestions as you type, and the status posts showing it now. */
export function SearchOverlay({ onClose }: { onClose: () => void }) {
  const nav = useConsumerNavigation();
  const [text, setText] = useState('');
  const [tab, setTab] = useState<'results' | 'discover'>('results');
  const q = useSettledText(text);
  const active = q.length >= MIN_QUERY;
  const position = useSearchPosition();
  const suggestions = useSuggestions(active ? q : '');
  const statuses = useStatusSearch(active ? q : '', position);
  useBackAction(onClose);

  const list = suggestions.data?.suggestions ?? [];
  const refinements = suggestions.data?.refinements ?? [];
  const found = statuses.data?.items ?? [];

  const openSuggestion = (s: Suggestion) => {
    const target = suggestionTarget(s);
    onClose();
    if ('service' in target) nav.openService(target.service);
    else nav.go(target);
  };

  return (
    <div
      className="consumer-search-overlay"
      role="dialog"
      aria-modal="true"
      aria-label="Search"
      onKeyDown={(event) => {
        if (event.key === 'Escape') {
          event.stopPropagation();
          onClose();
        }
      }}
    >
      <div className="consumer-search-head">
        <input
          type="search"
          autoFocus
          value={text}
          placeholder="Search products, experiences, stays…"
          aria-label="Search products, experiences, stays…"
          onChange={(event) => setText(event.target.value)}
        />
        <button type="button" className="consumer-link" onClick={onClose}>
          Cancel
        </button>
      </div>
      {!active ? (
        <p className="consumer-search-hint">Type at least 2 characters — typos are fine.</p>
      ) : (
        <>
          <Segmented
            className="consumer-search-tabs"
            options={[
              { value: 'results', label: `Results ${suggestions.data ? list.length : ''}` },
              { value: 'discover', label: `Discover ${statuses.data ? statuses.data.total : ''}` },
            ]}
            value={tab}
            onChange={setTab}
          />
          {tab === 'results' ? (
            <div className="consumer-search-body">
              {suggestions.isFetching && !suggestions.data ? (
                <Spinner />
              ) : list.length === 0 ? (
                <p className="consumer-search-hint">No matches for “{q}”.</p>
              ) : (
                <>
                  {refinements.length > 0 ? (
                    <div className="consumer-refinements">
                      <p className="consumer-caption">Narrow it down</p>
                      {refinements.map((r) => (
                        <button
                          key={r.term}
                          type="button"
                          className="consumer-chip"
                          onClick={() => setText(r.term)}
                        >
                          {r.label} {r.count}
                        </button>
                      ))}
                    </div>
                  ) : null}
                  <ul className="consumer-suggestions">
                    {list.map((s) => (
                      <SuggestionRow
                        key={`${s.kind}:${s.id}`}
                        s={s}
                        onOpen={() => openSuggestion(s)}
                      />
                    ))}
                  </ul>
                </>
              )}
            </div>
          ) : (
            <div className="consumer-search-body">
              {statuses.isFetching && !statuses.data ? (
                <Spinner />
              ) : found.length === 0 ? (
                <div className="consumer-search-hint">
                  <p>Nobody is showing “{q}” right now.</p>
                  <p className="tw-small">{WEEK_LINE}</p>
                </div>
              ) : (
                <div className="consumer-status-grid">
                  {found.map((item, index) => (
                    <DiscoverTile
                      key={item.id}
                      item={item}
                      wide={index === 0}
                      onOpen={() =>
                        nav.openViewer({
                          source: {
                            type: 'reel',
                            posts: found,
                            title: `“${q}” · available now`,
                            start: index,
                          },
                          onOpenOutlet: (outletId) => {
                            onClose();
                            nav.openShop(outletId, q);
                          },
                          onOpenItem: (subject) => {
                            onClose();
                            nav.go(discoverItemPlace(subject, q));
                          },
                        })
                      }
                    />
                  ))}
                </div>
              )}
            </div>
          )}
        </>
      )}
    </div>
  );
}
