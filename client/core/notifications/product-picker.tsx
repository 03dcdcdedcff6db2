import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { EmptyText } from '../widgets/empty-text';
import { Icon } from '../widgets/icon';
import { SearchBox } from '../widgets/search-box';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { formatMoney } from './chat-labels';
import { useInventoryForChat, type InventoryProduct } from './team-chat-api';

export function matchingProducts(
  products: readonly InventoryProduct[],
  search: string,
): InventoryProduct[] {
  const needle = search.trim().toLowerCase();
  return products.filter((product) => (product.name ?? '').toLowerCase().includes(needle));
}

/** The counter's sheet for sending one of its own products into a customer chat. */
export function ProductPicker({
  open,
  onClose,
  onPick,
}: {
  open: boolean;
  onClose: () => void;
  onPick: (product: InventoryProduct) => void;
}) {
  const [search, setSearch] = useState('');
  const inventory = useInventoryForChat(open);
  const products = matchingProducts(Array.isArray(inventory.data) ? inventory.data : [], search);

  return (
    <Sheet open={open} title="Send a product" onClose={onClose}>
      <SearchBox value={search} onChange={setSearch} placeholder="Search your inventory…" />
      {inventory.isPending ? (
        <Spinner />
      ) : inventory.isError ? (
        <p className="tw-error" role="alert">
          {errorMessage(inventory.error)}
        </p>
      ) : products.length === 0 ? (
        <EmptyText>No products in your inventory.</EmptyText>
      ) : (
        <ul className="tw-picker-list">
          {products.map((product) => (
            <li key={product.id} className="tw-picker-row">
              <Icon name="parcel" decorative />
              <span className="tw-picker-name">{product.name}</span>
              <span className="tw-picker-price">{formatMoney(product.price)}</span>
              <button
                type="button"
                className="tw-picker-send"
                aria-label={`Send ${product.name}`}
                onClick={() => onPick(product)}
              >
                Send <Icon name="send" decorative />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Sheet>
  );
}
