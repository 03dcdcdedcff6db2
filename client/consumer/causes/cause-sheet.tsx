import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatMoney, toAmount } from '../../core/formats/money';
import { ShareButton } from '../../core/payments/share-sheet';
import { FormError } from '../../core/session/form-parts';
import { openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import type { PaymentChoice } from '../cart/cart-rules';
import { PaymentMethodPicker } from '../cart/payment-method-picker';
import { InviteSheet } from '../invite-sheet';
import { DealSheet } from '../shop/deal-sheet';
import type { Deal } from '../shop/deal-rules';
import { fetchDeal, idSegment } from '../shop/shop-api';
import { isPictureAddress, safeWebAddress } from '../bookings/booking-rules';
import {
  PaymentFailed,
  PaymentWaitBody,
  usePaymentPoll,
  type WaitOutcome,
} from '../bookings/booking-wait';
import { rowsOf } from '../bookings/bookings-api';
import {
  donationPoints,
  pointsPer100,
  raisedPercent,
  reportText,
  type Cause,
  type Donation,
} from './cause-rules';
import './causes.css';

export const causeKeys = {
  causes: ['causes'] as const,
  donations: ['consumer', 'cause-subscriptions'] as const,
  points: ['consumer', 'points'] as const,
  supported: ['consumer', 'supported-causes'] as const,
};

const kes = (amount: unknown) => formatMoney(toAmount(amount as number));
const day = (iso: string | null | undefined) => {
  const at = iso ? new Date(iso) : null;
  return at && Number.isFinite(at.getTime())
    ? at.toLocaleDateString('en-KE', { dateStyle: 'medium' })
    : '';
};

export function CauseProgress({ cause }: { cause: Cause }) {
  const percent = raisedPercent(cause.raised, cause.targetAmount);
  if (percent === null) return null;
  return (
    <div className="cause-progress">
      <progress max={100} value={percent} aria-label="Raised so far" />
      <p className="tw-small">
        <span>{kes(cause.raised)} raised</span> ·{' '}
        <span>
          {percent}% of {kes(cause.targetAmount)}
        </span>
      </p>
    </div>
  );
}

/** A cause, fetched each time it opens: facts, supporters, reports, donating and reporting. */
export function CauseSheet({ causeId, onClose }: { causeId: string; onClose: () => void }) {
  const api = useApiClient();
  const cause = useQuery({
    queryKey: ['cause', causeId],
    queryFn: () => api.get<Cause>(`/causes/${idSegment(causeId)}`),
    staleTime: 0,
    gcTime: 0,
  });
  const [donating, setDonating] = useState(false);
  const [inviting, setInviting] = useState(false);
  const [deal, setDeal] = useState<Deal | null>(null);
  const c = cause.data;
  if (!c) {
    return (
      <Sheet title="Cause" onClose={onClose}>
        <Spinner />
      </Sheet>
    );
  }
  const picture = isPictureAddress(c.image);
  const place = [c.neighborhood?.name, c.neighborhood?.town?.name].filter(Boolean).join(', ');
  const link = safeWebAddress(c.beneficiaryLink);
  const per100 = pointsPer100(c.pointsPerShilling);
  return (
    <Sheet title={c.name} onClose={onClose} className="shop-sheet cause-sheet">
      {picture ? (
        <img className="cause-wide" src={api.resolveMediaUrl(c.image)} alt="" />
      ) : (
        <div className="cause-hero">
          <span aria-hidden="true">{c.image}</span>
          <strong>{c.name}</strong>
          {c.beneficiary ? <span>{c.beneficiary}</span> : null}
        </div>
      )}
      {c.description ? <p>{c.description}</p> : null}
      <CauseProgress cause={c} />
      <dl className="booking-facts">
        {c.category?.name ? (
          <>
            <dt>Category</dt>
            <dd>{c.category.name}</dd>
          </>
        ) : null}
        {place ? (
          <>
            <dt>Area</dt>
            <dd>{place}</dd>
          </>
        ) : null}
        {picture && c.beneficiary ? (
          <>
            <dt>Beneficiary</dt>
            <dd>{c.beneficiary}</dd>
          </>
        ) : null}
        {c.beneficiaryContact ? (
          <>
            <dt>Contact</dt>
            <dd>
              <button
                type="button"
                className="tw-link"
                onClick={() => openOutside(`tel:${c.beneficiaryContact!.replace(/[^+\d]/g, '')}`)}
              >
                {c.beneficiaryContact}
              </button>
            </dd>
          </>
        ) : null}
        {c.startDate || c.endDate ? (
          <>
            <dt>Window</dt>
            <dd>
              {day(c.startDate) || '…'} → {day(c.endDate) || '…'}
            </dd>
          </>
        ) : null}
        {toAmount(c.minContribution) > 0 ? (
          <>
            <dt>Min contribution</dt>
            <dd>{kes(c.minContribution)}</dd>
          </>
        ) : null}
        {per100 > 0 ? (
          <>
            <dt>Reward</dt>
            <dd>{per100} pts per KES 100</dd>
          </>
        ) : null}
        <dt>Supporters</dt>
        <dd>{c._count?.subscriptions ?? 0}</dd>
        {link ? (
          <>
            <dt>More info</dt>
            <dd>
              <button type="button" className="tw-link" onClick={() => openOutside(link)}>
                {link}
              </button>
            </dd>
          </>
        ) : null}
      </dl>
      <SupportedBy cause={c} onOpenDeal={setDeal} />
      {(c.reports ?? []).length > 0 ? (
        <section aria-labelledby="cause-updates">
          <h3 id="cause-updates">Updates from this cause</h3>
          {(c.reports ?? []).map((r) => (
            <div key={r.id}>
              <strong>{r.period}</strong>
              <p className="tw-small">{reportText(r.content)}</p>
            </div>
          ))}
        </section>
      ) : null}
      {c.status === 'active' ? <Button onClick={() => setDonating(true)}>Donate</Button> : null}
      <div className="booking-actions">
        <ShareButton target={{ kind: 'cause', id: c.id, name: c.name }} label="Share this cause" />
        <Button variant="ghost" icon="users" onClick={() => setInviting(true)}>
          Invite a friend
        </Button>
      </div>
      <ReportControl causeId={c.id} />
      <Button variant="ghost" onClick={onClose}>
        Close
      </Button>
      {donating ? <DonationSheet cause={c} onClose={() => setDonating(false)} /> : null}
      {inviting ? (
        <InviteSheet type="cause" refId={c.id} title={c.name} onClose={() => setInviting(false)} />
      ) : null}
      {deal ? <DealSheet deal={deal} onClose={() => setDeal(null)} /> : null}
    </Sheet>
  );
}

export function SupportedBy({
  cause,
  onOpenDeal,
  compact = false,
}: {
  cause: Cause;
  onOpenDeal: (deal: Deal) => void;
  compact?: boolean;
}) {
  const api = useApiClient();
  const deals = cause.deals ?? [];
  const products = cause.hqProducts ?? [];
  if (deals.length === 0 && products.length === 0) return null;
  return (
    <section aria-label="Supported by">
      <h3 className="tw-small">Supported by</h3>
      <div className="shop-chips">
        {deals.map((d) => {
          const partner = d.dealPartner?.name ?? '';
          return (
            <button
              key={d.id}
              type="button"
              className="shop-chip"
              title={`${partner} donates per order via "${d.title}"`}
              onClick={(ev) => {
                ev.stopPropagation();
                void fetchDeal(api, d.id).then(onOpenDeal, () => undefined);
              }}
            >
              {partner} — {d.title}
              {toAmount(d.causeAmount) > 0 ? ` · ${kes(d.causeAmount)}/order` : ''}
            </button>
          );
        })}
        {products.map((p) => (
          <span
            key={p.id}
            className="shop-chip"
            title={`Every unit of "${p.name}" sold on Tawindo donates to this cause`}
          >
            {p.name}
            {compact ? '' : ' — Tawindo partner product'}
            {toAmount(p.causeAmount) > 0
              ? ` · ${kes(p.causeAmount)}/${compact ? 'unit' : 'unit sold'}`
              : ''}
          </span>
        ))}
      </div>
    </section>
  );
}

function ReportControl({ causeId }: { causeId: string }) {
  const api = useApiClient();
  const [open, setOpen] = useState(false);
  const [reason, setReason] = useState('');
  const [error, setError] = useState('');
  const [sent, setSent] = useState(false);
  const send = useMutation({
    mutationFn: () => api.post(`/causes/${idSegment(causeId)}/report`, { reason: reason.trim() }),
    onSuccess: () => {
      setSent(true);
      setOpen(false);
    },
    onError: (err) => setError(errorMessage(err, 'Something went wrong')),
  });
  if (sent) return <p role="status">Thanks for the report — our team will review this cause.</p>;
  if (!open) {
    return (
      <button type="button" className="tw-link" onClick={() => setOpen(true)}>
        Report this cause
      </button>
    );
  }
  return (
    <div className="cause-report">
      <label>
        Why are you reporting this cause?
        <textarea
          maxLength={500}
          placeholder="e.g. The beneficiary says they never received anything"
          value={reason}
          onChange={(e) => setReason(e.target.value)}
        />
      </label>
      {error ? <FormError message={error} /> : null}
      <div className="booking-actions">
        <Button variant="ghost" onClick={() => setOpen(false)}>
          Cancel
        </Button>
        <Button
          disabled={reason.trim().length < 5}
          busy={send.isPending}
          busyText="Sending…"
          onClick={() => {
            setError('');
            send.mutate();
          }}
        >
          Send report
        </Button>
      </div>
    </div>
  );
}

const FREQUENCIES = [
  ['one_time', 'One-time'],
  ['weekly', 'Weekly'],
  ['monthly', 'Monthly'],
] as const;

type DonationStage = 'form' | 'waiting' | 'done' | 'failed';

/** Donating to a cause: amount, frequency, payment, then the wait until it is active. */
export function DonationSheet({ cause, onClose }: { cause: Cause; onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const submission = useSubmissionKey();
  const [amountText, setAmountText] = useState('');
  const [frequency, setFrequency] = useState<(typeof FREQUENCIES)[number][0]>('one_time');
  const [payment, setPayment] = useState<PaymentChoice | null>(null);
  const [error, setError] = useState('');
  const [donation, setDonation] = useState<Donation | null>(null);
  const [stage, setStage] = useState<DonationStage>('form');
  const amount = Number(amountText);
  const valid = Number.isFinite(amount) && amount > 0;
  const min = toAmount(cause.minContribution);
  const enough = valid && !(min > 0 && amount < min);
  const pps = cause.pointsPerShilling ?? 0;

  const donate = useMutation({
    mutationFn: (body: Record<string, unknown>) =>
      api.post<Donation>(`/causes/${idSegment(cause.id)}/subscribe`, body, {
        'Idempotency-Key': submission.for(body),
      }),
    onSuccess: async (answer) => {
      submission.done();
      await invalidateKeys(queryClient, [causeKeys.donations, causeKeys.causes, causeKeys.points]);
      setDonation(answer);
      const mode = answer.payment?.mode ?? 'settled';
      setStage(
        answer.status === 'active' || (mode === 'settled' && answer.status !== 'failed')
          ? 'done'
          : answer.status === 'failed'
            ? 'failed'
            : 'waiting',
      );
    },
    onError: (err) => setError(errorMessage(err, 'Something went wrong')),
  });

  const check = useCallback(async (): Promise<WaitOutcome> => {
    const list = rowsOf<Donation>(
      await api.list('/consumer/cause-subscriptions', { page: 1, limit: 30 }),
    );
    const found = list.find((d) => d.id === donation?.id);
    if (found?.status === 'active') {
      setDonation(found);
      return 'done';
    }
    if (found?.status === 'failed' || found?.status === 'declined') return 'failed';
    return 'waiting';
  }, [api, donation?.id]);
  const outcome = usePaymentPoll(stage === 'waiting', check);
  const shown: DonationStage =
    stage === 'waiting' && outcome === 'done'
      ? 'done'
      : stage === 'waiting' && outcome === 'failed'
        ? 'failed'
        : stage;
  useEffect(() => {
    if (shown === 'done') {
      void invalidateKeys(queryClient, [
        causeKeys.donations,
        causeKeys.supported,
        ['consumer', 'profile'],
      ]);
    }
  }, [queryClient, shown]);

  const title =
    shown === 'waiting'
      ? 'Complete your payment'
      : shown === 'done'
        ? 'Thank you!'
        : shown === 'failed'
          ? 'Payment not completed'
          : `Donate to ${cause.name}`;
  const used = donation?.pointsUsed ?? 0;
  return (
    <Sheet title={title} onClose={onClose} className="shop-sheet">
      {shown === 'form' ? (
        <>
          <label>
            Amount (KES)
            <input
              inputMode="decimal"
              placeholder="e.g. 500"
              value={amountText}
              onChange={(e) => setAmountText(e.target.value)}
            />
          </label>
          {min > 0 ? <p className="tw-small">Minimum contribution {kes(min)}</p> : null}
          {valid && pps > 0 ? (
            <p className="tw-small">
              You&apos;ll earn ~{donationPoints(amount, pps)} points for this donation
            </p>
          ) : null}
          <div className="checkout-chips" role="radiogroup" aria-label="Frequency">
            {FREQUENCIES.map(([value, label]) => (
              <button
                key={value}
                type="button"
                role="radio"
                aria-checked={frequency === value}
                className="checkout-chip"
                onClick={() => setFrequency(value)}
              >
                {label}
              </button>
            ))}
          </div>
          <PaymentMethodPicker total={valid ? amount : 0} cardOffered onChange={setPayment} />
          {payment && payment.payWith !== 'mpesa' ? (
            <p className="tw-small">
              Points donations use your global Tawindo points — partner-gifted (outlet-restricted)
              points can&apos;t be donated.
            </p>
          ) : null}
          {error ? <FormError message={error} /> : null}
          <Button
            disabled={!enough}
            busy={donate.isPending}
            busyText="Processing…"
            onClick={() => {
              setError('');
              const body: Record<string, unknown> = {
                amount,
                frequency,
                payWith: payment?.payWith ?? 'mpesa',
                provider: payment?.provider ?? 'mpesa',
              };
              if (payment?.payWith === 'split') body.pointsUsed = payment.pointsUsed;
              donate.mutate(body);
            }}
          >
            Donate {valid ? kes(amount) : ''}
          </Button>
        </>
      ) : null}
      {shown === 'waiting' && donation ? (
        <PaymentWaitBody
          intro="Donation set up. "
          payment={donation.payment}
          landsText="Your donation counts the moment the payment lands."
          onClose={onClose}
        />
      ) : null}
      {shown === 'failed' ? (
        <PaymentFailed
          onRetry={() => {
            setDonation(null);
            setStage('form');
          }}
          onClose={onClose}
        />
      ) : null}
      {shown === 'done' ? (
        <>
          <p>
            Payment received — your {kes(donation?.amount ?? amount)} donation to {cause.name} has
            landed.
            {used > 0 ? ` Paid with ${used} points.` : ''}
            {donation?.pointsAwarded
              ? ` You earned +${donation.pointsAwarded} pts.`
              : pps > 0
                ? ` You earned ~${donationPoints(amount, pps)} pts.`
                : ''}
          </p>
          <Button onClick={onClose}>Done</Button>
        </>
      ) : null}
    </Sheet>
  );
}
