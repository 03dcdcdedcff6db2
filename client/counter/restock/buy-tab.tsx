import { useState } from 'react';
import { formatShortDay } from '../../core/formats/date-time';
import { formatMoney } from '../../core/formats/money';
import { EmptyText } from '../../core/widgets/empty-text';
import { SearchBox } from '../../core/widgets/search-box';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { useKioskNavigation } from '../kiosk-navigation';
import {
  cartQuantity,
  usePartnerOrders,
  useRestockCart,
  useSetCartQuantity,
  useStorefront,
  type CartItem,
  type PartnerOrder,
  type PartnerProduct,
  type RestockCartLine,
} from '../restock-api';
import { PartnerOrderSheet } from './partner-order-sheet';
import { cartFigures, partnerOrderTotal } from './restock-rules';
import './restock.css';

type Segment = 'stock' | 'orders';

/** The Buy tab: partner products to order, and the counter's partner stock orders. */
export function BuyTab() {
  const [segment, setSegment] = useState<Segment>('stock');
  return (
    <div className="rs-view">
      <Segmented
        label="Buy"
        value={segment}
        onChange={setSegment}
        options={[
          { value: 'stock', label: 'Order stock' },
          { value: 'orders', label: 'My partner orders' },
        ]}
      />
      {segment === 'stock' ? <OrderStock /> : <PartnerOrders />}
    </div>
  );
}

export function matchesProduct(product: PartnerProduct, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return (
    product.name.toLowerCase().includes(needle) ||
    (product.category?.name ?? '').toLowerCase().includes(needle)
  );
}

function Stepper({
  cart,
  item,
  name,
  canAdd = true,
}: {
  cart: RestockCartLine[];
  item: CartItem;
  name: string;
  canAdd?: boolean;
}) {
  const setQty = useSetCartQuantity();
  const qty = cartQuantity(cart, item);
  return (
    <div className="rs-stepper">
      <button
        type="button"
        aria-label={`One less ${name}`}
        disabled={qty === 0 || setQty.isPending}
        onClick={() => setQty.mutate({ ...item, qty: qty - 1 })}
      >
        −
      </button>
      {qty > 0 ? <span>{qty}</span> : null}
      <button
        type="button"
        aria-label={`One more ${name}`}
        disabled={!canAdd || setQty.isPending}
        onClick={() => setQty.mutate({ ...item, qty: qty + 1 })}
      >
        +
      </button>
    </div>
  );
}

function OrderStock() {
  const nav = useKioskNavigation();
  const products = useStorefront();
  const cartQuery = useRestockCart();
  const [search, setSearch] = useState('');
  const cart = Array.isArray(cartQuery.data) ? cartQuery.data : [];
  const all = products.data?.data ?? [];
  const shown = all.filter((p) => matchesProduct(p, search));
  const { count, total } = cartFigures(cart);

  if (products.isLoading) return <Spinner />;
  return (
    <>
      {all.length === 0 ? (
        <EmptyText icon="shopping-bag">No partner products available yet.</EmptyText>
      ) : (
        <>
          <SearchBox
            value={search}
            onChange={setSearch}
            placeholder="🔍 Search partner products…"
          />
          {shown.length === 0 ? <EmptyText>No partner products match.</EmptyText> : null}
          <ul className="rs-list">
            {shown.map((product) => {
              const variants = product.variants ?? [];
              return (
                <li key={product.id} className="rs-item">
                  {product.imageUrl ? <img src={product.imageUrl} alt="" /> : null}
                  <div className="rs-line-text">
                    <strong>{product.name}</strong>
                    <span>
                      {variants.length > 0 ? 'from ' : ''}
                      {formatMoney(product.price)}
                      {product.category?.name ? ` · ${product.category.name}` : ''}
                    </span>
                    {variants.map((variant) => {
                      const label = (variant.options ?? []).map((o) => o.value ?? '').join(' / ');
                      const inStock = variant.inStock !== false;
                      return (
                        <div key={variant.id} className="rs-toggle">
                          <span>{label}</span>
                          <span className="tw-small">
                            {formatMoney(variant.price)}
                            {!inStock
                              ? ' · out of stock'
                              : typeof variant.maxQty === 'number'
                                ? ` · only ${variant.maxQty} left`
                                : ''}
                          </span>
                          <Stepper
                            cart={cart}
                            item={{ inventoryId: product.id, variantId: variant.id }}
                            name={`${product.name} ${label}`}
                            canAdd={inStock}
                          />
                        </div>
                      );
                    })}
                  </div>
                  {variants.length === 0 ? (
                    <Stepper cart={cart} item={{ inventoryId: product.id }} name={product.name} />
                  ) : null}
                </li>
              );
            })}
          </ul>
        </>
      )}
      {count > 0 ? (
        <button type="button" className="rs-bar" onClick={() => nav.openSub('hqcart')}>
          <span>View cart ({count})</span>
          <span>{formatMoney(total)}</span>
        </button>
      ) : null}
    </>
  );
}

function PartnerOrders() {
  const orders = usePartnerOrders();
  const [openId, setOpenId] = useState<string | null>(null);
  const list = Array.isArray(orders.data) ? orders.data : [];
  const open = list.find((o) => o.id === openId) ?? null;
  if (orders.isLoading) return <Spinner />;
  if (list.length === 0) return <EmptyText icon="parcel">No partner stock orders yet.</EmptyText>;
  return (
    <>
      <ul className="rs-list">
        {list.map((order) => (
          <li key={order.id}>
            <button type="button" className="rs-item rs-order" onClick={() => setOpenId(order.id)}>
              <span className="rs-line-text">
                <strong>
                  {order.code}
                  {order.paid === false && order.status !== 'cancelled' ? ' · unpaid' : ''}
                </strong>
                <span>{statusText(order.status)}</span>
                <span className="tw-small">{itemsText(order)}</span>
                <span className="tw-small">{formatShortDay(order.at)}</span>
              </span>
              <strong>{formatMoney(partnerOrderTotal(order))}</strong>
            </button>
          </li>
        ))}
      </ul>
      {open ? (
        <Sheet title={open.code ?? 'Order'} onClose={() => setOpenId(null)}>
          <PartnerOrderSheet order={open} />
        </Sheet>
      ) : null}
    </>
  );
}

export function statusText(status: string): string {
  return status.replace(/_/g, ' ');
}

export function itemsText(order: PartnerOrder): string {
  return (order.items ?? [])
    .map((i) => `${String(i.qty ?? 0)}× ${i.inventory?.name || 'item'}`)
    .join(', ');
}
