import { useState, type ReactNode } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCurrency } from '../../core/formats/currency';
import { RequirementBadges } from '../../core/identity/buyer-requirements';
import { ShareButton } from '../../core/payments/share-sheet';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { ExperiencesList } from '../bookings/experiences';
import { StaysList } from '../bookings/stays';
import { useCart } from '../cart/cart-context';
import { minimumOf } from '../cart/cart-rules';
import { useConsumerNavigation } from '../consumer-navigation';
import type { DealsFilter } from '../consumer-places';
import { DealSaving, useDealTaking } from './deal-sheet';
import { fulfilmentOf, type Deal } from './deal-rules';
import { ProductSheet, Stepper } from './product-sheet';
import { productShare } from '../chat/chat-rules';
import { useShareIntoChats } from '../chat/share-into-chats';
import { lineKeyOf, productLine, toProductRecord, type ProductRecord } from './product-rules';
import { useDeals, useHqCategories, useHqInventory } from './shop-api';
import './shop.css';

const FILTERS = [
  { value: 'products', label: 'Products' },
  { value: 'events', label: 'Experiences' },
  { value: 'stays', label: 'Stays' },
] as const;

/** The Deals tab: headquarters products and deals, experiences and stays. */
export function DealsTab({ events, stays }: { events?: ReactNode; stays?: ReactNode }) {
  const nav = useConsumerNavigation();
  const filter = nav.dealsFilter;
  return (
    <div className="shop-tab">
      <Segmented
        options={FILTERS}
        value={filter}
        onChange={(next: DealsFilter) => nav.openDeals(next, nav.dealsSearch)}
        label="What to browse"
        role="tab"
      />
      {filter === 'products' ? (
        // A new search from the frame starts the list over.
        <ProductsList key={nav.dealsSearch} initialSearch={nav.dealsSearch} />
      ) : filter === 'events' ? (
        (events ?? <ExperiencesList key={nav.dealsSearch} initialSearch={nav.dealsSearch} />)
      ) : (
        (stays ?? <StaysList key={nav.dealsSearch} initialSearch={nav.dealsSearch} />)
      )}
    </div>
  );
}

function ProductsList({ initialSearch }: { initialSearch: string }) {
  const [search, setSearch] = useState(initialSearch);
  const [category, setCategory] = useState('');
  const [open, setOpen] = useState<ProductRecord | null>(null);
  const share = useShareIntoChats();
  const categories = useHqCategories();
  const products = useHqInventory(search.trim(), category);
  const deals = useDeals(search.trim());
  const productRows = (products.data?.data ?? []).map((p) => toProductRecord(p, 'hq'));
  const dealRows = deals.data?.data ?? [];
  const loading = products.isPending || deals.isPending;
  return (
    <>
      <SearchBox value={search} onChange={setSearch} placeholder="Search deals & products…" />
      <div className="shop-chip-row" role="radiogroup" aria-label="Category">
        {[{ id: '', name: 'All' }, ...(Array.isArray(categories.data) ? categories.data : [])].map(
          (c) => (
            <button
              key={c.id}
              type="button"
              role="radio"
              aria-checked={category === (c.id ? c.name : '')}
              className="shop-filter-chip"
              onClick={() => setCategory(c.id ? c.name : '')}
            >
              {c.name}
            </button>
          ),
        )}
      </div>
      {loading ? (
        <Spinner />
      ) : productRows.length === 0 && dealRows.length === 0 ? (
        <EmptyText>No products or deals found.</EmptyText>
      ) : null}
      {!products.isPending && productRows.length > 0 ? (
        <section aria-label="Products">
          <h2 className="shop-heading">Products</h2>
          <ul className="shop-rows">
            {productRows.map((p) => (
              <ProductRow key={p.id} product={p} onOpen={() => setOpen(p)} />
            ))}
          </ul>
        </section>
      ) : null}
      {!deals.isPending && dealRows.length > 0 ? (
        <section aria-label="Deals near you">
          <h2 className="shop-heading">Deals near you</h2>
          <ul className="shop-deal-cards">
            {dealRows.map((d) => (
              <DealCard key={d.id} deal={d} />
            ))}
          </ul>
        </section>
      ) : null}
      {open ? (
        <ProductSheet
          product={open}
          onClose={() => setOpen(null)}
          onSendInChat={() => share.open(productShare(open))}
        />
      ) : null}
      {share.sheet}
    </>
  );
}

/** One catalogue product: "Choose" for variants, else "Add" or its stepper. */
export function ProductRow({
  product,
  onOpen,
  stock,
}: {
  product: ProductRecord;
  onOpen: () => void;
  /** An outlet's row says how many are left. */
  stock?: boolean;
}) {
  const api = useApiClient();
  const cart = useCart();
  const { price } = useCurrency();
  const image = api.resolveMediaUrl(product.imageUrl);
  const key = lineKeyOf(product, null);
  const qty = cart.quantityOf(key);
  const hasVariants = product.variants.length > 0;
  return (
    <li className={qty > 0 ? 'shop-row is-in-cart' : 'shop-row'}>
      <button type="button" className="shop-row-main" onClick={onOpen}>
        <span className="shop-row-picture">
          {image ? <img src={image} alt="" /> : <Icon name="parcel" decorative />}
        </span>
        <span className="shop-row-text">
          <strong>{product.name}</strong>
          {product.description ? (
            <span className="tw-small shop-one-line">{product.description}</span>
          ) : null}
          <span className="tw-small">
            {price(product.price)}
            {product.pointsPerUnit > 0 ? ` · +${product.pointsPerUnit} pts` : ''}
            {stock && product.maxQty !== null ? ` · Only ${product.maxQty} left` : ''}
          </span>
          {product.pointsOffer ? (
            <span className="tw-small">Buy with {product.pointsOffer.points} points</span>
          ) : null}
          <span className="shop-chips">
            <RequirementBadges ids={product.buyerRequirementIds} />
            {product.isBulk ? <span className="shop-chip">Bulk</span> : null}
            {product.isInternational ? (
              <span className="shop-chip">
                International
                {product.intlCountryName ? ` — ships from ${product.intlCountryName}` : ''}
              </span>
            ) : null}
            {product.cause ? (
              <span className="shop-chip is-cause" title="Every unit sold donates to this cause">
                Supports {product.cause.name}
              </span>
            ) : null}
          </span>
        </span>
      </button>
      <span className="shop-row-side">
        {hasVariants ? (
          <Button variant="ghost" onClick={onOpen}>
            Choose
          </Button>
        ) : qty === 0 ? (
          <Button
            variant="ghost"
            aria-label={`Add ${product.name}`}
            disabled={!product.inStock || product.belowMoq}
            // The same line as the product sheet adds: its minimum and instalment terms included.
            onClick={() => cart.add(productLine(product, null))}
          >
            Add
          </Button>
        ) : (
          <Stepper
            qty={qty}
            minimum={minimumOf({ moq: product.moq })}
            max={product.maxQty}
            onChange={(n) => cart.setQty(key, n)}
          />
        )}
      </span>
    </li>
  );
}

/** A deal with its price, saving and the ways to take it. */
export function DealCard({ deal, onOpen }: { deal: Deal; onOpen?: () => void }) {
  const api = useApiClient();
  const { price } = useCurrency();
  const taking = useDealTaking(deal);
  const image = api.resolveMediaUrl(deal.imageUrl);
  const ways = fulfilmentOf(deal);
  return (
    <li className="shop-deal-card">
      <button type="button" className="shop-row-main" onClick={onOpen} disabled={!onOpen}>
        <span className="shop-row-picture">
          {image ? <img src={image} alt="" /> : <Icon name="gift" decorative />}
        </span>
        <span className="shop-row-text">
          <strong>{deal.title}</strong>
          <span className="tw-small">{deal.dealPartner?.name ?? deal.category?.name ?? ''}</span>
          <span>
            <span className="shop-price">{price(deal.dealPrice)}</span>
            <DealSaving deal={deal} />
          </span>
          {deal.cause ? (
            <span
              className="shop-chip is-cause"
              title="This deal donates to a cause on every delivered order"
            >
              Supports {deal.cause.name}
            </span>
          ) : null}
        </span>
      </button>
      <div className="shop-deal-actions">
        {ways.claim ? (
          <Button variant="ghost" disabled={taking.claimed} onClick={() => taking.open('claim')}>
            {taking.claimed ? 'Claimed — collect at your retailer' : 'Claim deal'}
          </Button>
        ) : null}
        {ways.delivery ? (
          <Button variant="ghost" onClick={() => taking.open('order')}>
            Order delivery
          </Button>
        ) : null}
        <button
          type="button"
          className="tw-share-button"
          title="Invite a friend to this deal"
          aria-label="Invite a friend to this deal"
          onClick={() => taking.open('invite')}
        >
          <Icon name="users" decorative />
        </button>
        <ShareButton target={{ kind: 'deal', name: deal.title, id: deal.id }} compact />
      </div>
      {taking.sheet}
    </li>
  );
}
