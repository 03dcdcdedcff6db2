import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState, type ReactNode, type TextareaHTMLAttributes } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { cachedGet } from '../../core/api/query';
import { useCurrency } from '../../core/formats/currency';
import { OutletHoursChip } from '../../core/hours/outlet-hours-chip';
import type { WeekHours } from '../../core/hours/hours-rules';
import { FavouriteButton } from '../../core/payments/favourites';
import { ShareButton } from '../../core/payments/share-sheet';
import { FormError } from '../../core/session/form-parts';
import { useBackAction } from '../../core/startup/back-actions';
import { usePanePosts } from '../../core/status/status-api';
import { StatusRingButton } from '../../core/status/status-buttons';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field, useFieldId } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { useCart } from '../cart/cart-context';
import { useConsumerNavigation } from '../consumer-navigation';
import { InviteSheet } from '../invite-sheet';
import { OrdersView } from '../orders/orders-view';
import { safeId } from './deal-rules';
import { ProductRow } from './deals-tab';
import {
  emptyOutletsText,
  filterOutletProducts,
  productCategories,
  ratingLine,
  ratingsSoFar,
} from './outlet-rules';
import { ProductSheet } from './product-sheet';
import { toProductRecord, type ProductRecord } from './product-rules';
import {
  fetchOutletPage,
  listOf,
  saveOutletRating,
  shopKeys,
  useOutletCategories,
  useOutletRating,
  type NearbyRetailer,
  type OutletCategoryRow,
  type OutletPage,
} from './shop-api';
import { useShopPosition } from './shop-position';
import './shop.css';

const SEARCH_DELAY_MS = 300;
const COMMENT_MAX = 300;

/** The outlet a shopper picked from the list (or a link), with what the list knew of it. */
interface ChosenOutlet {
  id: string;
  name?: string | null;
  username?: string | null;
  categoryName?: string | null;
  distanceKm?: number | null;
}

export interface OutletsViewProps {
  /** The "Book near you" strip shown above the list with every category. */
  bookNearYou?: ReactNode;
  /** An outlet's bookable services, filtered by the product search. */
  services?: (outlet: { id: string; name: string }, search: string) => ReactNode;
}

/** Outlets near the shopper and one outlet's page, or the shopper's orders. */
export function OutletsView({ bookNearYou, services }: OutletsViewProps) {
  const nav = useConsumerNavigation();
  const [mode, setMode] = useState<'outlets' | 'orders'>('outlets');
  const [open, setOpen] = useState<{ outlet: ChosenOutlet; search: string } | null>(null);
  const { outletId, search } = nav.shop;
  const { openShop } = nav;

  // A request from the frame opens that outlet's page once, then is consumed.
  useEffect(() => {
    if (!outletId) return;
    setMode('outlets');
    setOpen({ outlet: { id: outletId }, search });
    openShop(null);
  }, [outletId, search, openShop]);

  return (
    <div className="shop-tab">
      <Segmented
        options={[
          { value: 'outlets', label: 'Outlets' },
          { value: 'orders', label: 'My orders' },
        ]}
        value={mode}
        onChange={(next) => {
          setMode(next);
          setOpen(null);
        }}
        label="Outlets or orders"
      />
      <CheckoutBar />
      {mode === 'orders' ? (
        <OrdersView />
      ) : open && !safeId(open.outlet.id) ? (
        <>
          <Button variant="ghost" onClick={() => setOpen(null)}>
            ‹ All outlets
          </Button>
          <EmptyText>Couldn't load this outlet.</EmptyText>
        </>
      ) : open ? (
        <OutletPageView
          key={open.outlet.id}
          outlet={open.outlet}
          initialSearch={open.search}
          services={services}
          onBack={() => setOpen(null)}
        />
      ) : (
        <OutletList
          bookNearYou={bookNearYou}
          onOpen={(outlet) => setOpen({ outlet, search: '' })}
        />
      )}
    </div>
  );
}

function CheckoutBar() {
  const cart = useCart();
  const nav = useConsumerNavigation();
  const { price } = useCurrency();
  if (cart.count === 0) return null;
  return (
    <button type="button" className="shop-checkout-bar" onClick={() => nav.openTab('cart')}>
      <span>
        {cart.count} {cart.count === 1 ? 'item' : 'items'}
      </span>
      <strong>{price(cart.total)} · Checkout</strong>
    </button>
  );
}

/** The search text, taken once typing has paused. */
function useSettled(value: string, delayMs: number): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}

function useNearbyOutlets(
  position: { lat: number; lng: number } | null,
  q: string,
  category: string,
) {
  const api = useApiClient();
  const query = new URLSearchParams({
    type: 'kiosk',
    lat: String(position?.lat ?? 0),
    lng: String(position?.lng ?? 0),
    radiusKm: '25',
    limit: '30',
    stocked: '1',
  });
  if (q) query.set('q', q);
  if (category !== 'all') query.set('outletCategoryId', category);
  return useQuery({
    ...cachedGet<unknown>(
      api,
      shopKeys.nearby(position?.lat ?? 0, position?.lng ?? 0, q, category),
      `/geo/nearby?${query.toString()}`,
      position !== null,
    ),
    select: (answer) => listOf<NearbyRetailer>(answer),
  });
}

function categoryOf(
  categories: readonly OutletCategoryRow[],
  code: string | null | undefined,
): OutletCategoryRow | undefined {
  return code ? categories.find((c) => c.code === code || String(c.id) === code) : undefined;
}

function OutletList({
  bookNearYou,
  onOpen,
}: {
  bookNearYou?: ReactNode;
  onOpen: (outlet: ChosenOutlet) => void;
}) {
  const nav = useConsumerNavigation();
  const position = useShopPosition();
  const [typed, setTyped] = useState('');
  const search = useSettled(typed.trim(), SEARCH_DELAY_MS);
  const [category, setCategory] = useState('all');
  const categoriesQuery = useOutletCategories();
  const categories = Array.isArray(categoriesQuery.data) ? categoriesQuery.data : [];
  const list = useNearbyOutlets(position, search, category);
  const outlets = list.data ?? [];
  const chosen = categories.find((c) => String(c.id) === category);
  return (
    <>
      <SearchBox value={typed} onChange={setTyped} placeholder="Search outlets…" />
      <div className="shop-chip-row" role="radiogroup" aria-label="Outlet category">
        {[{ id: 'all', name: 'All categories', icon: null }, ...categories].map((c) => (
          <button
            key={c.id}
            type="button"
            role="radio"
            aria-checked={category === String(c.id)}
            className="shop-filter-chip"
            onClick={() => setCategory(String(c.id))}
          >
            {c.icon ? `${c.icon} ` : ''}
            {c.name}
          </button>
        ))}
      </div>
      {category === 'all' ? bookNearYou : null}
      {position === null || list.isPending ? (
        <Spinner />
      ) : outlets.length === 0 ? (
        <EmptyText>{emptyOutletsText(search, chosen?.name ?? null)}</EmptyText>
      ) : (
        <ul className="shop-rows" aria-label="Outlets near you">
          {outlets.map((o) => {
            const cat = categoryOf(categories, o.outletCategory);
            const categoryName = o.categoryName ?? cat?.name ?? null;
            return (
              <li key={o.id} className="shop-row">
                <button
                  type="button"
                  className="shop-row-main"
                  onClick={() =>
                    onOpen({
                      id: o.id,
                      name: o.name,
                      username: o.username,
                      categoryName,
                      distanceKm: o.distanceKm,
                    })
                  }
                >
                  <span className="shop-row-picture" aria-hidden="true">
                    {cat?.icon ?? <Icon name="outlet" decorative />}
                  </span>
                  <span className="shop-row-text">
                    <strong>{o.name}</strong>
                    <span className="tw-small">
                      {categoryName ?? ''}
                      {o.username ? ` · @${o.username}` : ''}
                    </span>
                  </span>
                  <span className="tw-small">{o.distanceKm ?? 0} km</span>
                </button>
                {o.hasStatus ? (
                  <StatusRingButton
                    label={o.name}
                    onPress={() =>
                      nav.openViewer({
                        source: { type: 'outlet', kioskId: o.id },
                        onOpenOutlet: () => {
                          nav.openViewer(null);
                          onOpen({ id: o.id, name: o.name, categoryName });
                        },
                      })
                    }
                  />
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
    </>
  );
}

function OutletPageView({
  outlet,
  initialSearch,
  services,
  onBack,
}: {
  outlet: ChosenOutlet;
  initialSearch: string;
  services?: OutletsViewProps['services'];
  onBack: () => void;
}) {
  const api = useApiClient();
  const nav = useConsumerNavigation();
  // Read once per page, not cached: shelves and stock change while the shopper looks.
  const [page, setPage] = useState<OutletPage | null>(null);
  const [failed, setFailed] = useState(false);
  const [search, setSearch] = useState(initialSearch);
  const [category, setCategory] = useState('');
  const [sheet, setSheet] = useState<ProductRecord | null>(null);
  const [inviting, setInviting] = useState(false);
  const status = usePanePosts({ type: 'outlet', kioskId: outlet.id }, true);

  useEffect(() => {
    let alive = true;
    fetchOutletPage(api, outlet.id).then(
      (answer) => alive && setPage(answer),
      () => alive && setFailed(true),
    );
    return () => {
      alive = false;
    };
  }, [api, outlet.id]);

  const kiosk = page?.kiosk;
  const name = outlet.name ?? kiosk?.name ?? null;
  const categoryName = outlet.categoryName ?? kiosk?.outletCategory?.name ?? null;
  useBackAction(onBack, `${name ?? '…'} · ${categoryName ?? ''}`);

  const products = useMemo(
    () =>
      (page?.localProducts ?? []).map((p) =>
        toProductRecord(
          {
            kioskId: outlet.id,
            kioskName: kiosk?.name ?? '',
            outletCategory: kiosk?.outletCategory?.code ?? null,
            ...p,
          },
          'local',
        ),
      ),
    [page, outlet.id, kiosk],
  );
  const categories = productCategories(products);
  const shown = filterOutletProducts(products, search, category);

  const hasStatus = (status.data?.length ?? 0) > 0;
  return (
    <section className="shop-outlet" aria-label={name ?? 'Outlet'}>
      <Button variant="ghost" onClick={onBack}>
        ‹ All outlets
      </Button>
      <header className="shop-outlet-head">
        {hasStatus ? (
          <StatusRingButton
            label={name ?? 'Outlet'}
            size="medium"
            onPress={() => nav.openViewer({ source: { type: 'outlet', kioskId: outlet.id } })}
          />
        ) : null}
        <div className="shop-outlet-title">
          <h2>
            {name ?? '…'}
            {outlet.username ? <span className="tw-small"> @{outlet.username}</span> : null}
          </h2>
          <p className="tw-small">
            {categoryName ?? ''}
            {outlet.distanceKm && outlet.distanceKm > 0 ? ` · ${outlet.distanceKm} km away` : ''}
          </p>
          <OutletHoursChip name={name ?? 'Outlet'} week={kiosk?.hours as WeekHours | null} />
          <RatingLine outletId={outlet.id} />
        </div>
        <div className="shop-outlet-actions">
          <Button variant="ghost" onClick={() => nav.openOutletChat(outlet.id)}>
            Chat with outlet
          </Button>
          <FavouriteButton target={{ kind: 'outlet', id: outlet.id }} />
          <Button
            variant="ghost"
            title="Invite a friend to this outlet"
            onClick={() => setInviting(true)}
          >
            Invite
          </Button>
          <ShareButton
            target={{ kind: 'outlet', id: outlet.id, name: name ?? 'this outlet' }}
            compact
          />
        </div>
      </header>
      {services?.({ id: outlet.id, name: name ?? '' }, search)}
      {failed ? (
        <EmptyText>Couldn't load this outlet.</EmptyText>
      ) : !page ? (
        <Spinner />
      ) : products.length === 0 ? (
        <EmptyText>This outlet has no products listed for delivery.</EmptyText>
      ) : (
        <>
          <SearchBox value={search} onChange={setSearch} placeholder="Search products…" />
          <div className="shop-chip-row" role="radiogroup" aria-label="Product category">
            {['', ...categories].map((c) => (
              <button
                key={c || 'all'}
                type="button"
                role="radio"
                aria-checked={category === c}
                className="shop-filter-chip"
                onClick={() => setCategory(c)}
              >
                {c || 'All'}
              </button>
            ))}
          </div>
          {shown.length === 0 ? (
            <EmptyText>No products match your filters.</EmptyText>
          ) : (
            <ul className="shop-rows" aria-label="Products">
              {shown.map((p) => (
                <ProductRow key={p.id} product={p} stock onOpen={() => setSheet(p)} />
              ))}
            </ul>
          )}
        </>
      )}
      {sheet ? <ProductSheet product={sheet} onClose={() => setSheet(null)} /> : null}
      {inviting ? (
        <InviteSheet
          type="outlet"
          refId={outlet.id}
          title={name ?? 'this outlet'}
          onClose={() => setInviting(false)}
        />
      ) : null}
    </section>
  );
}

function RatingLine({ outletId }: { outletId: string }) {
  const rating = useOutletRating(outletId);
  const [open, setOpen] = useState(false);
  if (!rating.data) return null;
  const { average, count, canRate, myRating } = rating.data;
  return (
    <>
      <button type="button" className="shop-rating-line" onClick={() => setOpen(true)}>
        <Icon name="star" decorative /> {ratingLine(average, count)}
        {canRate || myRating ? ' · rate' : ''}
      </button>
      {open ? <RateSheet outletId={outletId} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function CommentField(props: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea id={useFieldId()} className="tw-input" {...props} />;
}

function RateSheet({ outletId, onClose }: { outletId: string; onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const rating = useOutletRating(outletId);
  const summary = rating.data;
  const mine = summary?.myRating ?? null;
  const [stars, setStars] = useState(mine?.stars ?? 5);
  const [comment, setComment] = useState(mine?.comment ?? '');
  const [saved, setSaved] = useState(false);
  const save = useMutation({
    mutationFn: () =>
      saveOutletRating(api, { id: outletId, stars, comment: comment.trim() || undefined }),
    onSuccess: () => {
      setSaved(true);
      void queryClient.invalidateQueries({ queryKey: shopKeys.rating(outletId) });
    },
  });
  const mayRate = Boolean(summary?.canRate || mine);
  return (
    <Sheet title="Rate this outlet" onClose={onClose}>
      <p>
        <Icon name="star" decorative /> {(summary?.average ?? 0).toFixed(1)} ·{' '}
        {ratingsSoFar(summary?.count)}
      </p>
      {!mayRate ? (
        <p>You can rate this outlet after you've shopped here.</p>
      ) : (
        <>
          <div className="shop-stars" role="radiogroup" aria-label="Stars">
            {[1, 2, 3, 4, 5].map((n) => (
              <button
                key={n}
                type="button"
                role="radio"
                aria-checked={stars === n}
                aria-label={`${n} star${n === 1 ? '' : 's'}`}
                onClick={() => setStars(n)}
              >
                <Icon name={n <= stars ? 'star' : 'star-outline'} decorative />
              </button>
            ))}
          </div>
          <Field label="Comment (optional)">
            <CommentField
              value={comment}
              maxLength={COMMENT_MAX}
              placeholder="How was your experience?"
              onChange={(e) => setComment(e.target.value.slice(0, COMMENT_MAX))}
            />
          </Field>
          {saved ? <p role="status">Rating saved — asante!</p> : null}
          <FormError
            message={save.isError ? errorMessage(save.error, 'Could not save your rating') : ''}
          />
          <Button disabled={save.isPending} onClick={() => save.mutate()}>
            {save.isPending ? 'Saving…' : mine ? 'Update my rating' : 'Submit rating'}
          </Button>
        </>
      )}
    </Sheet>
  );
}
