import { Segmented } from '../../core/widgets/segmented';
import { useState, type ReactNode } from 'react';
import { formatMoney, toAmount } from '../../core/formats/money';
import { SavedCopyBanner } from '../../core/formats/saved-copy-banner';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Spinner } from '../../core/widgets/spinner';
import { useOnline } from '../../core/startup/connectivity';
import { useKioskNavigation } from '../kiosk-navigation';
import { useRetailerAgreement } from '../outlet-standing-api';
import { AddProductSheet } from './add-product-sheet';
import { useShelves, type LocalProduct, type PromoBatch } from './inventory-api';
import { productMatches } from './inventory-rules';
import { ProductSheet } from './product-sheet';
import { ProductThumb } from './product-thumb';
import './inventory.css';

export type InventoryMode = 'promos' | 'shelf' | 'products' | 'status';

const MODES: Array<[InventoryMode, string]> = [
  ['promos', 'Promos'],
  ['shelf', 'On shelf'],
  ['products', 'Products'],
  ['status', 'Status'],
];

export interface InventoryTabProps {
  initialMode?: InventoryMode;
  /** The places other parts of the counter fill. */
  promos: ReactNode;
  status: ReactNode;
  /** Above the modes: the manufacturer token button. */
  top?: ReactNode;
}

/** The Inventory tab: promo batches, what is on the shelf, the products and status posts. */
export function InventoryTab({ initialMode = 'shelf', promos, status, top }: InventoryTabProps) {
  const [mode, setMode] = useState<InventoryMode>(initialMode);
  const [openId, setOpenId] = useState<string | null>(null);
  const shelves = useShelves();
  const products = shelves.local.data?.data ?? [];
  const open = openId ? products.find((p) => p.id === openId) : undefined;

  return (
    <div className="inv-tab">
      {top}
      <Segmented
        className="inv-modes"
        label="Inventory"
        options={MODES.map(([value, label]) => ({ value, label }))}
        value={mode}
        onChange={setMode}
      />
      {mode === 'shelf' ? <OnShelf shelves={shelves} onOpen={setOpenId} /> : null}
      {mode === 'products' ? <ProductsMode shelves={shelves} onOpen={setOpenId} /> : null}
      {mode === 'promos' ? promos : null}
      {mode === 'status' ? status : null}
      {open ? <ProductSheet key={open.id} product={open} onClose={() => setOpenId(null)} /> : null}
    </div>
  );
}

type Shelves = ReturnType<typeof useShelves>;

function OnShelf({ shelves, onOpen }: { shelves: Shelves; onOpen: (id: string) => void }) {
  const [search, setSearch] = useState('');
  const { local, activated } = shelves;
  if (local.loading && activated.loading) return <Spinner />;
  const takenAt = activated.takenAt ?? local.takenAt;
  const needle = search.trim().toLowerCase();
  const batches = (activated.data?.data ?? []).filter(
    (b) =>
      !needle ||
      `${b.product?.name ?? ''} ${b.campaign?.name ?? ''}`.toLowerCase().includes(needle),
  );
  const products = (local.data?.data ?? []).filter((p) => productMatches(p, search));
  return (
    <div className="inv-stack">
      {takenAt ? <SavedCopyBanner savedAt={takenAt} onRetry={shelves.refetch} /> : null}
      <SearchBox value={search} onChange={setSearch} placeholder="Search inventory…" />
      <h3 className="inv-heading">Promo batches (restocked by redeeming tokens)</h3>
      {activated.data === undefined && !activated.loading ? (
        <p className="inv-muted">This device has no saved copy of your promo batches yet.</p>
      ) : batches.length === 0 ? (
        <p className="inv-muted">
          No activated promo stock. Redeem a token (button above) to add batch products.
        </p>
      ) : (
        <ul className="inv-rows">
          {batches.map((b) => (
            <BatchRow key={b.id} batch={b} />
          ))}
        </ul>
      )}
      <h3 className="inv-heading">Your products</h3>
      <ul className="inv-rows">
        {products.map((p) => (
          <li key={p.id} className="inv-row is-static">
            <span className="inv-row-main">
              <strong>{p.name}</strong>
              <small>{formatMoney(p.price)}</small>
            </span>
            <span className={(p.stock ?? 0) <= 0 ? 'inv-row-end inv-warning' : 'inv-row-end'}>
              {p.stock ?? 0}
            </span>
            <button
              type="button"
              className="inv-link"
              aria-label={`Restock ${p.name}`}
              onClick={() => onOpen(p.id)}
            >
              Restock
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

function BatchRow({ batch }: { batch: PromoBatch }) {
  const points = batch.product?.pointsPerUnit;
  const left = batch.unitsRemaining ?? 0;
  return (
    <li className="inv-row is-static">
      <span className="inv-row-main">
        <strong>{batch.product?.name || 'Product'}</strong>
        <small>
          {batch.campaign?.name ?? ''}
          {points ? ` · +${points} pts/unit` : ''}
        </small>
      </span>
      <span className="inv-row-end inv-count">
        <strong className={left <= 0 ? 'inv-warning' : undefined}>{left}</strong>
        <small>{`of ${batch.unitsTotal ?? 0} left`}</small>
      </span>
    </li>
  );
}

function AddButton({ onAdd }: { onAdd: () => void }) {
  const agreement = useRetailerAgreement();
  const { openSub } = useKioskNavigation();
  if (agreement.data && agreement.data.accepted === false) {
    return (
      <Button variant="ghost" onClick={() => openSub('agreement')}>
        {agreement.data.acceptedVersion
          ? 'Accept your updated agreement to add products'
          : 'Accept your retailer agreement to add products'}
      </Button>
    );
  }
  return <Button onClick={onAdd}>+ Add product</Button>;
}

function ProductsMode({ shelves, onOpen }: { shelves: Shelves; onOpen: (id: string) => void }) {
  const [search, setSearch] = useState('');
  const [adding, setAdding] = useState(false);
  const online = useOnline();
  const { local } = shelves;
  const all = local.data?.data;
  const products = (all ?? []).filter((p) => productMatches(p, search));
  return (
    <div className="inv-stack">
      {local.takenAt ? <SavedCopyBanner savedAt={local.takenAt} onRetry={shelves.refetch} /> : null}
      <SearchBox value={search} onChange={setSearch} placeholder="Search your products…" />
      <AddButton onAdd={() => setAdding(true)} />
      {local.loading ? (
        <Spinner />
      ) : all === undefined && !online ? (
        <EmptyText icon="archive">
          This device has no saved copy of your products yet. Connect once and it will be kept here
          for offline use.
        </EmptyText>
      ) : (all ?? []).length === 0 ? (
        <EmptyText icon="archive">No local products yet. Add your first product.</EmptyText>
      ) : (
        <ul className="inv-rows">
          {products.map((p) => (
            <li key={p.id}>
              <ProductRow product={p} onOpen={() => onOpen(p.id)} />
            </li>
          ))}
        </ul>
      )}
      {adding ? <AddProductSheet onClose={() => setAdding(false)} /> : null}
    </div>
  );
}

function ProductRow({ product, onOpen }: { product: LocalProduct; onOpen: () => void }) {
  const active = product.status === 'active';
  const stock = product.stock ?? 0;
  const customer = toAmount(product.customerPrice);
  return (
    <button type="button" className="inv-row" onClick={onOpen}>
      <ProductThumb src={product.imageUrl} />
      <span className="inv-row-main">
        <strong>{product.name}</strong>
        <small>
          {`${product.category || 'Uncategorised'} · ${formatMoney(product.price)}`}
          {product.catalogProductId ? (
            <>
              {' · '}
              <Icon name="catalogue" decorative /> catalogue
            </>
          ) : null}
        </small>
        {customer > toAmount(product.price) ? (
          <small>{`in the app: ${formatMoney(customer)}`}</small>
        ) : null}
      </span>
      <span className="inv-row-end">
        {active ? (
          <>
            <strong className={stock <= 0 ? 'inv-warning' : undefined}>{stock}</strong>{' '}
            <small>in stock</small>
          </>
        ) : (
          <small>{product.status}</small>
        )}
      </span>
    </button>
  );
}
