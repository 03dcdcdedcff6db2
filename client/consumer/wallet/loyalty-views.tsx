import { useState } from 'react';
import { formatDateTime } from '../../core/formats/date-time';
import { formatMoney, formatNumber } from '../../core/formats/money';
import { QrScanner } from '../../core/identity/qr-scanner';
import { CardForm } from '../../core/payments/card-form';
import type { CardDetails } from '../../core/payments/card-rules';
import { useSavedCards, type SavedPaymentMethod } from '../../core/payments/payments-api';
import { ShareSheet } from '../../core/payments/share-sheet';
import { useAction } from '../../core/session/use-action';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  useAddCard,
  useClaimToken,
  useMakeDefaultCard,
  usePartnerPoints,
  useRedeemSponsored,
  useReferral,
  useRemoveCard,
  useRewardBranches,
  useSponsoredRewards,
  useTokenClaims,
  type ClaimAnswer,
  type SponsoredReward,
} from './loyalty-api';
import { useSearchPosition } from './points-api';
import {
  cardExpiryText,
  cardTitle,
  frequencyText,
  sponsoredBenefit,
  tokenCodeFromScan,
} from './wallet-rules';
import './wallet.css';
import { FormError } from '../../core/session/form-parts';

/** Claim a manufacturer token by its code or its QR, and the claims made so far. */
export function ClaimTokenView() {
  const claims = useTokenClaims();
  const claim = useClaimToken();
  const { busy, error, run } = useAction('Claim failed');
  const [code, setCode] = useState('');
  const [scanning, setScanning] = useState(false);
  const [won, setWon] = useState<ClaimAnswer | null>(null);

  const send = (text: string) => {
    const trimmed = text.trim();
    if (trimmed === '') return;
    void run('claim', async () => {
      setWon(await claim.mutateAsync(trimmed));
      setCode('');
    });
  };
  const rows = claims.data?.data ?? [];

  return (
    <div className="cw-view">
      <Card className="cw-section">
        <h3>Claim a manufacturer token</h3>
        {won ? (
          <div role="status" className="cw-view">
            <strong className="cw-figure">You earned {formatNumber(won.points)} points</strong>
            <span className="cw-muted">
              {won.product} · worth {formatMoney(won.kesValue)}
            </span>
            <Button variant="ghost" onClick={() => setWon(null)}>
              Claim another
            </Button>
          </div>
        ) : (
          <form
            className="cw-view"
            onSubmit={(event) => {
              event.preventDefault();
              send(code);
            }}
          >
            <p className="cw-muted">
              Found a promo token on a product? Enter its code or scan the QR to earn points worth
              50% of the retailer cashback value. Each token works once.
            </p>
            <Field label="Token code">
              <TextInput
                placeholder="TW-XXXX-XXXX"
                autoCapitalize="characters"
                value={code}
                onChange={(event) => setCode(event.target.value)}
              />
            </Field>
            <FormError message={error} className="cw-error" />
            <div className="cw-actions">
              <Button
                type="submit"
                disabled={code.trim() === ''}
                busy={busy === 'claim'}
                busyText="Claiming…"
              >
                Claim token
              </Button>
              <Button variant="ghost" onClick={() => setScanning((on) => !on)}>
                {scanning ? 'Close camera' : 'Scan token QR'}
              </Button>
            </div>
            {scanning ? (
              <QrScanner
                hint="Point the camera at the token QR."
                onScan={(text) => {
                  const scanned = tokenCodeFromScan(text);
                  setScanning(false);
                  // A link ending in "/" carries no code: nothing is sent.
                  if (scanned === null) return;
                  setCode(scanned);
                  send(scanned);
                }}
              />
            ) : null}
          </form>
        )}
      </Card>
      <section aria-label="My claims" className="cw-section">
        <h3>My claims</h3>
        {claims.isPending ? (
          <Spinner />
        ) : rows.length === 0 ? (
          <EmptyText icon="token-batch">No token claims yet.</EmptyText>
        ) : (
          <ul className="cw-rows">
            {rows.map((row) => (
              <li key={row.id} className="cw-row">
                <span className="cw-row-main">
                  <span>{row.token?.product?.name || 'Token'}</span>
                  <span className="cw-muted">{formatDateTime(row.at)}</span>
                </span>
                <strong className="cw-in">+{formatNumber(row.points)} pts</strong>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

/** The referral code with its share button and what it has earned. */
export function ReferralView() {
  const referral = useReferral();
  const [sharing, setSharing] = useState(false);
  const data = referral.data;
  if (referral.isPending) return <Spinner />;
  return (
    <div className="cw-view">
      <Card className="cw-points-card">
        <span className="cw-muted">Your referral code</span>
        <strong className="cw-figure">{data?.code ?? '—'}</strong>
        <p className="cw-muted">
          Share it — you earn points when a friend joins and completes signup.
        </p>
        {data?.code ? <Button onClick={() => setSharing(true)}>Share my code</Button> : null}
      </Card>
      <div className="cw-figures">
        <Card>
          <span className="cw-muted">Friends referred</span>
          <strong className="cw-figure">{formatNumber(data?.referredCount ?? 0)}</strong>
        </Card>
        <Card>
          <span className="cw-muted">Points earned</span>
          <strong className="cw-figure">{formatNumber(data?.pointsEarned ?? 0)}</strong>
        </Card>
      </div>
      {sharing && data?.code ? (
        <ShareSheet
          target={{ kind: 'referral', code: data.code }}
          onClose={() => setSharing(false)}
        />
      ) : null}
    </div>
  );
}

/** Partner points, spent only at that partner's branches (shown only when there are any). */
export function PartnerPointsSection() {
  const partners = usePartnerPoints();
  const rows = partners.data ?? [];
  if (rows.length === 0) return null;
  return (
    <section aria-label="Partner points" className="cw-section">
      <h3>Partner points</h3>
      <ul className="cw-rows">
        {rows.map((p) => (
          <li key={p.partnerId} className="cw-row">
            <span className="cw-row-main">
              <strong>{p.partnerName}</strong>
              <span className="cw-muted">Spend at {p.partnerName} branches only</span>
            </span>
            <strong>{formatNumber(p.balance)} pts</strong>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** Rewards partners sponsor for this customer (shown only when there are any). */
export function SponsoredRewardsSection() {
  const rewards = useSponsoredRewards();
  const [branchesOf, setBranchesOf] = useState<SponsoredReward | null>(null);
  const rows = rewards.data ?? [];
  if (rows.length === 0) return null;
  return (
    <section aria-label="My rewards" className="cw-section">
      <h3>My rewards</h3>
      <ul className="cw-rows">
        {rows.map((reward) => (
          <li key={reward.beneficiaryId}>
            <SponsoredRewardCard reward={reward} onBranches={() => setBranchesOf(reward)} />
          </li>
        ))}
      </ul>
      {branchesOf?.partner ? (
        <RewardBranchesSheet reward={branchesOf} onClose={() => setBranchesOf(null)} />
      ) : null}
    </section>
  );
}

function SponsoredRewardCard({
  reward,
  onBranches,
}: {
  reward: SponsoredReward;
  onBranches: () => void;
}) {
  const redeem = useRedeemSponsored();
  const { busy, error, run } = useAction('Redeem failed');
  const [won, setWon] = useState<number | null>(null);
  const benefit = sponsoredBenefit(reward);
  return (
    <Card className="cw-reward" aria-label={reward.title}>
      <strong>{reward.title}</strong>
      <span className="cw-muted">Sponsored by {reward.sponsor}</span>
      <span className="cw-muted">{frequencyText(reward.frequency)}</span>
      {reward.description ? <p>{reward.description}</p> : null}
      {benefit ? <strong>{benefit}</strong> : null}
      {reward.restrictionNote ? <p className="cw-muted">{reward.restrictionNote}</p> : null}
      {reward.partner ? (
        <Button variant="ghost" onClick={onBranches}>
          Redeem at {reward.partner.name} branches
        </Button>
      ) : null}
      {reward.redeemInApp ? (
        <Button
          busy={busy === 'redeem'}
          disabled={won !== null}
          onClick={() =>
            void run('redeem', async () => {
              setWon((await redeem.mutateAsync(reward.rewardId)).points);
            })
          }
        >
          Redeem now
        </Button>
      ) : null}
      {!reward.partner && !reward.redeemInApp ? (
        <p className="cw-muted">
          Collect this reward at a Tawindo retailer — give your phone number and confirm the code we
          text you.
        </p>
      ) : null}
      {won !== null ? (
        <p role="status" className="cw-in">
          🎉 +{formatNumber(won)} points added!
        </p>
      ) : null}
      <FormError message={error} className="cw-error" />
    </Card>
  );
}

function RewardBranchesSheet({
  reward,
  onClose,
}: {
  reward: SponsoredReward;
  onClose: () => void;
}) {
  const position = useSearchPosition();
  const branches = useRewardBranches(reward.rewardId, position);
  const partner = reward.partner?.name ?? '';
  const rows = branches.data?.data ?? [];
  return (
    <Sheet title={`Redeem at ${partner}`} onClose={onClose}>
      <div className="cw-view">
        <p>
          Visit any {partner} branch below, give your phone number at the counter, and confirm the
          code we text you to collect {reward.title}.
        </p>
        {position === null || branches.isPending ? (
          <Spinner />
        ) : rows.length === 0 ? (
          <EmptyText icon="outlet">No branches listed yet — check back soon.</EmptyText>
        ) : (
          <ul className="cw-rows">
            {rows.map((b) => (
              <li key={b.id} className="cw-row">
                <span className="cw-row-main">
                  <strong>{b.name}</strong>
                  <span className="cw-muted">{b.neighborhood || b.code}</span>
                </span>
                {b.distanceKm !== null && b.distanceKm !== undefined ? (
                  <span className="cw-muted">{b.distanceKm} km</span>
                ) : null}
              </li>
            ))}
          </ul>
        )}
      </div>
    </Sheet>
  );
}

/** Saved cards: make one the default, remove one, add one with the account PIN. */
export function SavedCardsView() {
  const cards = useSavedCards();
  const [adding, setAdding] = useState(false);
  const [removing, setRemoving] = useState<SavedPaymentMethod | null>(null);
  const makeDefault = useMakeDefaultCard();
  const { busy, error, run } = useAction();
  const rows = (cards.data ?? []).filter((m) => m.type === 'card');
  return (
    <div className="cw-view">
      <section aria-label="Saved cards" className="cw-section">
        <h3>Saved cards</h3>
        <p className="cw-muted">
          Cards are stored as secure tokens with our payment provider — Tawindo never keeps your
          card number or CVC. Charging a saved card always asks for your account PIN.
        </p>
        <FormError message={error} className="cw-error" />
        {cards.isPending ? (
          <Spinner />
        ) : rows.length === 0 ? (
          <EmptyText icon="card">No cards saved yet.</EmptyText>
        ) : (
          <ul className="cw-rows">
            {rows.map((card) => {
              const title = cardTitle(card.maskedDetails?.brand, card.maskedDetails?.last4);
              return (
                <li key={card.id} className="cw-row" aria-label={title}>
                  <span className="cw-row-main">
                    <strong>
                      {title}
                      {card.isDefault ? <span className="cw-tag">Default</span> : null}
                    </strong>
                    <span className="cw-muted">
                      {cardExpiryText(
                        card.maskedDetails?.expiryMonth,
                        card.maskedDetails?.expiryYear,
                      )}
                    </span>
                  </span>
                  <span className="cw-actions">
                    {card.isDefault ? null : (
                      <Button
                        variant="ghost"
                        busy={busy === card.id}
                        onClick={() =>
                          void run(card.id, async () => {
                            await makeDefault.mutateAsync(card.id);
                          })
                        }
                      >
                        Make default
                      </Button>
                    )}
                    <Button variant="ghost" onClick={() => setRemoving(card)}>
                      Remove
                    </Button>
                  </span>
                </li>
              );
            })}
          </ul>
        )}
        <Button onClick={() => setAdding(true)}>Add a card</Button>
      </section>
      {adding ? <AddCardSheet onClose={() => setAdding(false)} /> : null}
      {removing ? <RemoveCardSheet card={removing} onClose={() => setRemoving(null)} /> : null}
    </div>
  );
}

function RemoveCardSheet({ card, onClose }: { card: SavedPaymentMethod; onClose: () => void }) {
  const remove = useRemoveCard();
  const { busy, error, run } = useAction();
  const title = cardTitle(card.maskedDetails?.brand || 'card', card.maskedDetails?.last4);
  return (
    <Sheet title="Remove card?" onClose={onClose}>
      <div className="cw-view">
        <p>Remove {title}? Its vault token is deleted and it can no longer be charged.</p>
        <FormError message={error} className="cw-error" />
        <Button
          variant="danger"
          busy={busy === 'remove'}
          busyText="Removing…"
          onClick={() =>
            void run('remove', async () => {
              await remove.mutateAsync(card.id);
              onClose();
            })
          }
        >
          Remove card
        </Button>
        <Button variant="ghost" onClick={onClose}>
          Keep it
        </Button>
      </div>
    </Sheet>
  );
}

function AddCardSheet({ onClose }: { onClose: () => void }) {
  const addCard = useAddCard();
  const { busy, error, run } = useAction();
  const [card, setCard] = useState<CardDetails | undefined>();
  const [isDefault, setIsDefault] = useState(false);
  const [pin, setPin] = useState('');
  return (
    <Sheet title="Add a card" onClose={onClose}>
      <form
        className="cw-view"
        onSubmit={(event) => {
          event.preventDefault();
          if (!card || pin.length < 4) return;
          void run('save', async () => {
            await addCard({ card, pin, isDefault });
            setPin('');
            onClose();
          });
        }}
      >
        <CardForm onChange={setCard} />
        <label className="cw-check">
          <input
            type="checkbox"
            checked={isDefault}
            onChange={(event) => setIsDefault(event.target.checked)}
          />
          Use as my default card
        </label>
        <Field label="Account PIN" hint="Your PIN confirms changes to saved payment methods.">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="off"
            maxLength={6}
            value={pin}
            onChange={(event) => setPin(event.target.value.replace(/\D/g, '').slice(0, 6))}
          />
        </Field>
        <FormError message={error} className="cw-error" />
        <Button
          type="submit"
          disabled={!card || pin.length < 4}
          busy={busy === 'save'}
          busyText="Saving…"
        >
          Save card
        </Button>
      </form>
    </Sheet>
  );
}
