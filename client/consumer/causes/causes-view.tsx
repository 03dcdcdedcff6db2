import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCachedList } from '../../core/api/query';
import { formatMoney, toAmount } from '../../core/formats/money';
import { EmptyText } from '../../core/widgets/empty-text';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { isPictureAddress } from '../bookings/booking-rules';
import { rowsOf } from '../bookings/bookings-api';
import { DealSheet } from '../shop/deal-sheet';
import type { Deal } from '../shop/deal-rules';
import { CauseProgress, CauseSheet, causeKeys, DonationSheet, SupportedBy } from './cause-sheet';
import { frequencyText, pointsPer100, type Cause, type Donation } from './cause-rules';
import './causes.css';

const kes = (amount: unknown) => formatMoney(toAmount(amount as number));

/** The causes sub-view: causes to give to, and my donations. */
export function CausesView() {
  const [mode, setMode] = useState<'browse' | 'mine'>('browse');
  return (
    <div className="causes-view">
      <Segmented
        options={[
          { value: 'browse', label: 'Browse' },
          { value: 'mine', label: 'My donations' },
        ]}
        value={mode}
        onChange={setMode}
        label="Causes"
      />
      {mode === 'browse' ? <BrowseCauses /> : <MyDonations />}
    </div>
  );
}

function BrowseCauses() {
  const api = useApiClient();
  const list = useCachedList<Cause>(causeKeys.causes, '/causes', { page: 1, limit: 30 });
  const [open, setOpen] = useState<string | null>(null);
  const [donate, setDonate] = useState<Cause | null>(null);
  const [deal, setDeal] = useState<Deal | null>(null);
  if (list.isPending) return <Spinner />;
  const causes = rowsOf<Cause>(list.data);
  if (causes.length === 0) return <EmptyText>No active causes right now.</EmptyText>;
  return (
    <>
      <ul className="cause-cards">
        {causes.map((c) => {
          const per100 = pointsPer100(c.pointsPerShilling);
          const place = [c.neighborhood?.name, c.neighborhood?.town?.name]
            .filter(Boolean)
            .join(', ');
          return (
            <li key={c.id} className="cause-card">
              <button
                type="button"
                className="cause-card-main"
                aria-label={c.name}
                onClick={() => setOpen(c.id)}
              >
                <span className="cause-card-picture">
                  {isPictureAddress(c.image) ? (
                    <img src={api.resolveMediaUrl(c.image)} alt="" />
                  ) : (
                    <span aria-hidden="true">{c.image}</span>
                  )}
                </span>
                <span className="cause-card-text">
                  <strong>{c.name}</strong>{' '}
                  {c.category?.name ? <span className="shop-chip">{c.category.name}</span> : null}
                  <span className="tw-small">
                    {[c.beneficiary, place].filter(Boolean).join(' · ')}
                  </span>
                  {c.description ? (
                    <span className="tw-small cause-two-lines">{c.description}</span>
                  ) : null}
                </span>
              </button>
              <CauseProgress cause={c} />
              <p className="tw-small">
                {toAmount(c.minContribution) > 0 ? `Min ${kes(c.minContribution)}` : ''}
                {per100 > 0 ? ` · ${per100} pts/KES 100` : ''}
                {c.endDate ? ` · Ends ${new Date(c.endDate).toLocaleDateString('en-KE')}` : ''}
                {c.beneficiaryContact ? ` · ${c.beneficiaryContact}` : ''}
              </p>
              <SupportedBy cause={c} onOpenDeal={setDeal} compact />
              <button type="button" className="checkout-chip" onClick={() => setDonate(c)}>
                Donate
              </button>
            </li>
          );
        })}
      </ul>
      {open ? <CauseSheet causeId={open} onClose={() => setOpen(null)} /> : null}
      {donate ? <DonationSheet cause={donate} onClose={() => setDonate(null)} /> : null}
      {deal ? <DealSheet deal={deal} onClose={() => setDeal(null)} /> : null}
    </>
  );
}

function MyDonations() {
  const list = useCachedList<Donation>(causeKeys.donations, '/consumer/cause-subscriptions', {
    page: 1,
    limit: 30,
  });
  if (list.isPending) return <Spinner />;
  const rows = rowsOf<Donation>(list.data);
  if (rows.length === 0) return <EmptyText>You haven&apos;t donated to any causes yet.</EmptyText>;
  return (
    <ul className="booking-rows">
      {rows.map((d) => (
        <li key={d.id} className="booking-row cause-donation">
          <span>
            <strong>{d.cause?.name}</strong>
            <span className="tw-small">
              {' '}
              {frequencyText(d.frequency)} · {d.status}
            </span>
          </span>
          <strong>{kes(d.amount)}</strong>
        </li>
      ))}
    </ul>
  );
}
