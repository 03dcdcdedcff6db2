import { useState, type ReactNode } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useApiClient } from '../core/api/api-context';
import { formatMoney } from '../core/formats/money';
import { useSession } from '../core/session/session-context';
import { Button } from '../core/widgets/button';
import { CountBadge } from '../core/widgets/count-badge';
import { EmptyText } from '../core/widgets/empty-text';
import { Icon, type IconName } from '../core/widgets/icon';
import { SearchBox } from '../core/widgets/search-box';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { usePendingOrdersCount, usePendingRedemptionsCount } from './customer-orders-api';
import {
  agreementBanner,
  clearanceBanner,
  homeTiles,
  matchesSearch,
  partnerCategory,
  partnerTag,
  promotionItems,
  signedInCount,
  signedInText,
  tileBadge,
  tileColumns,
  type HomeBanner,
  type PromotionItem,
} from './kiosk-home-rules';
import { countedName } from '../core/widgets/count-badge';
import { useKioskNavigation } from './kiosk-navigation';
import { useCompliance, useRetailerAgreement } from './outlet-standing-api';
import { useCampaigns } from './promotions-api';
import { useAddOneToRestockCart, useHomeStorefront, type PartnerProduct } from './restock-api';
import { heldBookings, useDiary, useServicePack } from './services-api';
import { useKioskTeam } from './team-api';
import './kiosk-frame.css';

/** A product's picture, or the parcel icon when it has none. */
function ProductPicture({ src, name }: { src?: string | null; name: string }) {
  const api = useApiClient();
  const url = api.resolveMediaUrl(src ?? undefined);
  const [failed, setFailed] = useState<string | undefined>();
  if (!url || url === failed) {
    return (
      <span className="kiosk-product-picture is-empty">
        <Icon name="parcel" decorative />
      </span>
    );
  }
  return (
    <span className="kiosk-product-picture">
      <img src={url} alt={name} onError={() => setFailed(url)} />
    </span>
  );
}

function Banner({ banner, tone }: { banner: HomeBanner; tone: 'warn' | 'bad' }) {
  const { go } = useKioskNavigation();
  return (
    <button
      type="button"
      className={`kiosk-banner kiosk-banner-${tone}`}
      onClick={() => go(banner.place)}
    >
      <Icon name="warning" decorative />
      <span>
        <strong>{banner.title}</strong>
        <span className="kiosk-banner-text">{banner.text}</span>
      </span>
    </button>
  );
}

function Strip({
  title,
  note,
  onSeeAll,
  loading,
  error,
  empty,
  children,
}: {
  title: string;
  note: string;
  onSeeAll: () => void;
  loading: boolean;
  error: unknown;
  empty: string | null;
  children: ReactNode;
}) {
  const headingId = `kiosk-strip-${title.replace(/\W+/g, '-').toLowerCase()}`;
  return (
    <section className="kiosk-strip" aria-labelledby={headingId}>
      <div className="kiosk-strip-head">
        <div>
          <h2 id={headingId}>{title}</h2>
          <p className="tw-small">{note}</p>
        </div>
        <button type="button" className="kiosk-link" onClick={onSeeAll}>
          See all
        </button>
      </div>
      {loading ? (
        <Spinner />
      ) : error ? (
        <p className="kiosk-error" role="alert">
          {errorMessage(error)}
        </p>
      ) : empty !== null ? (
        <EmptyText>{empty}</EmptyText>
      ) : (
        <div className="kiosk-strip-items">{children}</div>
      )}
    </section>
  );
}

function ProductCard({
  name,
  imageUrl,
  tag,
  footer,
  onOpen,
}: {
  name: string;
  imageUrl?: string | null;
  tag: string;
  footer: string;
  onOpen: () => void;
}) {
  return (
    <button type="button" className="kiosk-product" onClick={onOpen}>
      <ProductPicture src={imageUrl} name={name} />
      <span className="kiosk-product-tag">{tag}</span>
      <span className="kiosk-product-name">{name}</span>
      <span className="kiosk-product-foot">{footer}</span>
    </button>
  );
}

function Rows({ rows }: { rows: Array<[string, ReactNode] | null> }) {
  return (
    <dl className="kiosk-rows">
      {rows
        .filter((row): row is [string, ReactNode] => row !== null)
        .map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
    </dl>
  );
}

function PromotionSheet({ item, onClose }: { item: PromotionItem; onClose: () => void }) {
  const { openSub } = useKioskNavigation();
  const { product, campaign, cashback } = item;
  return (
    <Sheet title={product.name} onClose={onClose}>
      <div className="kiosk-sheet-picture">
        <ProductPicture src={product.imageUrl} name={product.name} />
      </div>
      {product.description ? <p className="kiosk-sheet-text">{product.description}</p> : null}
      <Rows
        rows={[
          ['Campaign', campaign.name],
          ['Manufacturer', campaign.manufacturer?.name || '—'],
          ['Category', item.category ?? '—'],
          ['Batch size', `${product.batchSize ?? 0} units`],
          cashback > 0 ? ['Your cashback', `${formatMoney(cashback)} per batch`] : null,
          ['Customer points', `+${product.pointsPerUnit ?? 0} per unit`],
        ]}
      />
      <Button
        onClick={() => {
          onClose();
          openSub('campaigns');
        }}
      >
        📣 Open promotions
      </Button>
    </Sheet>
  );
}

function PartnerSheet({ product, onClose }: { product: PartnerProduct; onClose: () => void }) {
  const { openTab } = useKioskNavigation();
  const addOne = useAddOneToRestockCart();
  const [error, setError] = useState<string | null>(null);
  const hasVariants = (product.variants ?? []).length > 0;

  const order = () => {
    setError(null);
    // A product sold in variants needs its variant chosen, which the Buy tab offers.
    if (hasVariants) {
      onClose();
      openTab('buy');
      return;
    }
    addOne.mutate(
      { inventoryId: product.id },
      {
        onSuccess: () => {
          onClose();
          openTab('buy');
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };

  return (
    <Sheet title={product.name} onClose={onClose}>
      <div className="kiosk-sheet-picture">
        <ProductPicture src={product.imageUrl} name={product.name} />
      </div>
      {product.description ? <p className="kiosk-sheet-text">{product.description}</p> : null}
      <Rows
        rows={[
          ['Wholesale price', formatMoney(product.price)],
          ['Category', partnerCategory(product) ?? '—'],
          product.pointsPerUnit ? ['Customer points', `+${product.pointsPerUnit} per unit`] : null,
        ]}
      />
      {error ? (
        <p className="kiosk-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button busy={addOne.isPending} onClick={order}>
        🛍️ Order stock
      </Button>
    </Sheet>
  );
}

function Tile({
  label,
  icon,
  badge,
  onOpen,
}: {
  label: string;
  icon: IconName;
  badge: number | null;
  onOpen: () => void;
}) {
  return (
    <button
      type="button"
      className="kiosk-tile"
      aria-label={countedName(label, badge)}
      onClick={onOpen}
    >
      <span className="kiosk-tile-label">{label}</span>
      {/* Drawn above the label (CSS order); after it in the page so the name reads as shown. */}
      <span className="kiosk-tile-icon">
        <Icon name={icon} decorative />
        <CountBadge count={badge} />
      </span>
    </button>
  );
}

/** Blocks of the size of the buttons, tiles and search box, while the dashboard settles. */
function HomePlaceholder() {
  return (
    <div className="kiosk-home-placeholder" aria-hidden="true">
      <div className="kiosk-big-buttons">
        <span className="kiosk-big-button kiosk-placeholder" />
        <span className="kiosk-big-button kiosk-placeholder" />
      </div>
      <div className="kiosk-tiles" data-columns="3">
        <span className="kiosk-tile kiosk-placeholder" />
        <span className="kiosk-tile kiosk-placeholder" />
        <span className="kiosk-tile kiosk-placeholder" />
      </div>
    </div>
  );
}

export interface KioskHomeProps {
  /** The "Finish your account" prompt, shown above the dashboard. */
  prompt?: ReactNode;
}

/** The counter's dashboard: what waits, what to stock, and where to start. */
export function KioskHome({ prompt }: KioskHomeProps) {
  const { go, openTab, openSub } = useKioskNavigation();
  const { profile } = useSession();
  const [search, setSearch] = useState('');
  const [promotion, setPromotion] = useState<PromotionItem | null>(null);
  const [partner, setPartner] = useState<PartnerProduct | null>(null);

  const agreement = useRetailerAgreement();
  const compliance = useCompliance();
  const team = useKioskTeam();
  const pendingOrders = usePendingOrdersCount();
  const pendingRedemptions = usePendingRedemptionsCount();
  const services = useServicePack();
  const servicesOn = services.data?.enabled === true;
  const diary = useDiary(servicesOn);
  const campaigns = useCampaigns();
  const storefront = useHomeStorefront();

  // What decides the layout above the strips (banners, the team line, the Bookings tile) is
  // waited for as one, so the dashboard is drawn once instead of jumping as each answer lands.
  const settling = [agreement, compliance, team, services].some((query) => query.isLoading);

  const banners = [agreementBanner(agreement.data), clearanceBanner(compliance.data)];
  const together = signedInCount(Array.isArray(team.data) ? team.data : [], profile?.id);
  const tiles = homeTiles({
    pendingOrders,
    pendingRedemptions,
    heldBookings: diary.data ? heldBookings(diary.data) : undefined,
    servicesOn,
  });

  const searching = search.trim() !== '';
  const promotions = promotionItems(Array.isArray(campaigns.data) ? campaigns.data : []).filter(
    (item) => matchesSearch(item.product.name, item.category, search),
  );
  const partners = (Array.isArray(storefront.data?.data) ? storefront.data.data : []).filter(
    (product) => matchesSearch(product.name, partnerCategory(product), search),
  );

  if (settling) {
    return (
      <div className="kiosk-home" aria-busy="true">
        {prompt}
        <HomePlaceholder />
      </div>
    );
  }

  return (
    <div className="kiosk-home">
      {prompt}
      {banners[0] ? <Banner banner={banners[0]} tone="bad" /> : null}
      {banners[1] ? <Banner banner={banners[1]} tone="warn" /> : null}
      {together !== null ? (
        <p className="kiosk-team-line">
          <Icon name="users" decorative /> {signedInText(together)}
        </p>
      ) : null}

      <div className="kiosk-big-buttons">
        <button type="button" className="kiosk-big-button" onClick={() => openTab('sell')}>
          <Icon name="money-bag" decorative />
          New sale
        </button>
        <button type="button" className="kiosk-big-button" onClick={() => openTab('parcels')}>
          <Icon name="parcel" decorative />
          Send parcel
        </button>
      </div>

      <div className="kiosk-tiles" data-columns={tileColumns(tiles.length)}>
        {tiles.map((tile) => (
          <Tile
            key={tile.label}
            label={tile.label}
            icon={tile.icon}
            badge={tileBadge(tile.badge)}
            onOpen={() => go(tile.place)}
          />
        ))}
      </div>

      <SearchBox value={search} onChange={setSearch} placeholder="🔍 Search products & promos…" />

      <Strip
        title="Promotion products"
        note="Stock these to earn cashback & give points"
        onSeeAll={() => openSub('campaigns')}
        loading={campaigns.isPending}
        error={promotions.length === 0 ? campaigns.error : null}
        empty={
          promotions.length > 0
            ? null
            : searching
              ? 'No promotion products match.'
              : 'No active promotions.'
        }
      >
        {promotions.map((item) => (
          <ProductCard
            key={item.key}
            name={item.product.name}
            imageUrl={item.product.imageUrl}
            tag={item.tag}
            footer={item.footer}
            onOpen={() => setPromotion(item)}
          />
        ))}
      </Strip>

      <Strip
        title="Partner products"
        note="Order wholesale stock from Tawindo partners"
        onSeeAll={() => openTab('buy')}
        loading={storefront.isPending}
        error={partners.length === 0 ? storefront.error : null}
        empty={
          partners.length > 0
            ? null
            : searching
              ? 'No partner products match.'
              : 'No partner products available.'
        }
      >
        {partners.map((product) => (
          <ProductCard
            key={product.id}
            name={product.name}
            imageUrl={product.imageUrl}
            tag={partnerTag(product)}
            footer={formatMoney(product.price)}
            onOpen={() => setPartner(product)}
          />
        ))}
      </Strip>

      {promotion ? <PromotionSheet item={promotion} onClose={() => setPromotion(null)} /> : null}
      {partner ? <PartnerSheet product={partner} onClose={() => setPartner(null)} /> : null}
    </div>
  );
}
