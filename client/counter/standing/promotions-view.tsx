import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { SavedCopyBanner } from '../../core/formats/saved-copy-banner';
import { formatMoney } from '../../core/formats/money';
import { useSession } from '../../core/session/session-context';
import { openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { SearchBox } from '../../core/widgets/search-box';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { useOnline } from '../../core/startup/connectivity';
import { mirrorScope, useOfflineMirror } from '../offline-mirror';
import { campaignsQuery, type CampaignProduct } from '../promotions-api';
import { WARMED_MIRRORS } from '../warm-mirrors';
import { useDistributors } from './standing-api';
import { campaignMatches } from './standing-rules';
import './standing.css';

function DistributorsSheet({
  product,
  onClose,
}: {
  product: CampaignProduct;
  onClose: () => void;
}) {
  const distributors = useDistributors(product.id);
  const list = distributors.data ?? [];
  return (
    <Sheet title={`Distributors — ${product.name}`} onClose={onClose}>
      {distributors.error ? (
        <p className="standing-error" role="alert">
          {errorMessage(distributors.error)}
        </p>
      ) : distributors.isPending ? (
        <Spinner label="Loading" />
      ) : list.length === 0 ? (
        <p className="standing-note">No listed distributors for this product yet.</p>
      ) : (
        <ul className="standing-list">
          {list.map((d) => (
            <li key={d.id} className="standing-item">
              <h4>{d.name}</h4>
              <span className="standing-muted">
                {[
                  d.distanceKm !== null && d.distanceKm !== undefined ? `${d.distanceKm} km` : null,
                  d.neighborhood?.name,
                ]
                  .filter(Boolean)
                  .join(' · ')}
              </span>
              {d.contactPhone ? (
                <span className="standing-row">
                  <a className="tw-button tw-button-ghost" href={`tel:${d.contactPhone}`}>
                    Call
                  </a>
                  <Button
                    variant="ghost"
                    onClick={() =>
                      openOutside(`https://wa.me/${(d.contactPhone ?? '').replace(/\D/g, '')}`)
                    }
                  >
                    WhatsApp
                  </Button>
                </span>
              ) : null}
            </li>
          ))}
        </ul>
      )}
    </Sheet>
  );
}

/** The manufacturer promotions: what to stock, the cashback, and who distributes it. */
export function PromotionsView() {
  const api = useApiClient();
  const { profile } = useSession();
  const online = useOnline();
  const query = useQuery(campaignsQuery(api));
  const mirror = useOfflineMirror(WARMED_MIRRORS.campaigns, query, mirrorScope(profile));
  const [search, setSearch] = useState('');
  const [product, setProduct] = useState<CampaignProduct | null>(null);
  const campaigns = mirror.data;

  if (!campaigns) {
    if (query.isPending && query.fetchStatus !== 'idle') return <Spinner label="Loading" />;
    if (!online) {
      return (
        <EmptyText icon="manufacturer">
          This device has no saved copy of the promotions yet. Connect once and they will be kept
          here.
        </EmptyText>
      );
    }
    return (
      <p className="standing-error" role="alert">
        {errorMessage(query.error)}
      </p>
    );
  }
  const shown = campaigns.filter((c) => campaignMatches(c, search));
  return (
    <div className="standing-stack">
      {mirror.takenAt ? (
        <SavedCopyBanner savedAt={mirror.takenAt} onRetry={() => void query.refetch()} />
      ) : null}
      {campaigns.length === 0 ? (
        <EmptyText icon="manufacturer">No active manufacturer campaigns right now.</EmptyText>
      ) : (
        <>
          <p className="standing-note">
            Stock these promos, redeem the token to activate, and earn cashback + reward customers.
          </p>
          <SearchBox value={search} onChange={setSearch} placeholder="Search promotions…" />
          {shown.length === 0 ? (
            <p className="standing-note">No promotions match your search.</p>
          ) : (
            <ul className="standing-list">
              {shown.map((c) => (
                <li key={c.id} className="standing-item">
                  <h3>{c.name}</h3>
                  <span className="standing-muted">
                    {c.manufacturer?.name ?? ''} · ends {c.endDate}
                  </span>
                  <ul className="standing-list">
                    {(c.products ?? []).map((p) => (
                      <li key={p.id} className="standing-item">
                        <h4>{p.name}</h4>
                        <span className="standing-muted">
                          {p.sku} · batch of {p.batchSize}
                        </span>
                        <span>
                          Cashback{' '}
                          {formatMoney(p.retailerCashbackPerBatch ?? p.kioskCashbackPerBatch)}/batch
                        </span>
                        <span>+{p.pointsPerUnit ?? 0} pts/unit for buyers</span>
                        <Button variant="ghost" onClick={() => setProduct(p)}>
                          Find distributors
                        </Button>
                      </li>
                    ))}
                  </ul>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
      {product ? <DistributorsSheet product={product} onClose={() => setProduct(null)} /> : null}
    </div>
  );
}
