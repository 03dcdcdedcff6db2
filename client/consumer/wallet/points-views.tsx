import { useState, type ReactNode } from 'react';
import { formatDate } from '../../core/formats/date-time';
import { formatMoney, formatNumber } from '../../core/formats/money';
import { PinSheet } from '../../core/payments/pin-sheet';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { usePoints } from '../consumer-api';
import { RetailerByCode, RetailerByScan } from '../shop/deal-sheet';
import { useContacts, type Contact } from './loyalty-api';
import { PartnerPointsSection, SponsoredRewardsSection } from './loyalty-views';
import {
  useCatalog,
  useNearbyRetailers,
  usePointsHistory,
  useRedeem,
  useRedemptions,
  useSearchPosition,
  useStockists,
  useTransfer,
  type CatalogItem,
  type Retailer,
} from './points-api';
import {
  catalogButton,
  pointsTransactionLabel,
  pointsWithin,
  signedPoints,
  transferReady,
} from './wallet-rules';
import './wallet.css';

/** A row of mutually exclusive choices. */
export function Switch<K extends string>({
  options,
  value,
  onChange,
  label,
}: {
  options: readonly K[];
  value: K;
  onChange: (key: K) => void;
  label: string;
}) {
  return (
    <div className="cw-switch" role="group" aria-label={label}>
      {options.map((option) => (
        <button
          key={option}
          type="button"
          aria-pressed={option === value}
          className={option === value ? 'cw-switch-on' : undefined}
          onClick={() => onChange(option)}
        >
          {option}
        </button>
      ))}
    </div>
  );
}

function useBalance(): number | null {
  const points = usePoints();
  return typeof points.data?.balance === 'number' ? points.data.balance : null;
}

/** The Wallet view: the points card, its two actions and the recent points activity. */
export function WalletView() {
  const points = usePoints();
  const history = usePointsHistory();
  const [sheet, setSheet] = useState<'redeem' | 'transfer' | null>(null);
  const card = points.data;
  const rows = history.data?.data ?? [];
  const toNext = card?.pointsToNext ?? null;
  return (
    <div className="cw-view">
      <Card className="cw-points-card">
        <span className="cw-muted">Points balance</span>
        <strong className="cw-figure">
          {typeof card?.balance === 'number' ? formatNumber(card.balance) : '—'}
        </strong>
        <span className="cw-muted">≈ {formatMoney(card?.kesValue)}</span>
        <span style={card?.tier?.color ? { color: card.tier.color } : undefined}>
          {card?.tier ? `${card.tier.name} tier` : '—'}
        </span>
        {card?.nextTier && toNext !== null ? (
          <span className="cw-muted">
            {formatNumber(toNext)} pts to {card.nextTier.name}
          </span>
        ) : null}
        <div className="cw-actions">
          <Button onClick={() => setSheet('redeem')}>Redeem points</Button>
          <Button variant="ghost" onClick={() => setSheet('transfer')}>
            Transfer
          </Button>
        </div>
      </Card>
      <section aria-label="Recent activity" className="cw-section">
        <h3>Recent activity</h3>
        {history.isPending ? (
          <Spinner />
        ) : rows.length === 0 ? (
          <EmptyText icon="points">No points activity yet.</EmptyText>
        ) : (
          <ul className="cw-rows">
            {rows.map((row) => (
              <li key={row.id} className="cw-row">
                <span className="cw-row-main">
                  <span>{pointsTransactionLabel(row.type, row.counterparty?.name)}</span>
                  <span className="cw-muted">{formatDate(row.createdAt)}</span>
                </span>
                <strong className={row.points < 0 ? 'cw-out' : 'cw-in'}>
                  {signedPoints(row.points)}
                </strong>
              </li>
            ))}
          </ul>
        )}
      </section>
      {sheet === 'redeem' ? <RedeemAtRetailerSheet onClose={() => setSheet(null)} /> : null}
      {sheet === 'transfer' ? <TransferSheet onClose={() => setSheet(null)} /> : null}
    </div>
  );
}

/** The Rewards view: what can be spent, the catalogue and my redemptions. */
export function RewardsView() {
  const balance = useBalance();
  const [sheet, setSheet] = useState<'redeem' | 'transfer' | null>(null);
  const [tab, setTab] = useState<'Catalog' | 'My redemptions'>('Catalog');
  return (
    <div className="cw-view">
      <Card className="cw-points-card">
        <span className="cw-muted">Available to spend</span>
        <strong className="cw-figure">
          {balance === null ? '—' : `${formatNumber(balance)} pts`}
        </strong>
        <div className="cw-actions">
          <Button onClick={() => setSheet('redeem')}>Redeem at retailer</Button>
          <Button variant="ghost" onClick={() => setSheet('transfer')}>
            Transfer
          </Button>
        </div>
      </Card>
      <PartnerPointsSection />
      <SponsoredRewardsSection />
      <Switch
        label="Rewards"
        options={['Catalog', 'My redemptions'] as const}
        value={tab}
        onChange={setTab}
      />
      {tab === 'Catalog' ? <CatalogGrid balance={balance ?? 0} /> : <MyRedemptions />}
      {sheet === 'redeem' ? <RedeemAtRetailerSheet onClose={() => setSheet(null)} /> : null}
      {sheet === 'transfer' ? <TransferSheet onClose={() => setSheet(null)} /> : null}
    </div>
  );
}

function CatalogGrid({ balance }: { balance: number }) {
  const catalog = useCatalog();
  const [chosen, setChosen] = useState<CatalogItem | null>(null);
  if (catalog.isPending) return <Spinner />;
  const items = catalog.data?.data ?? [];
  if (items.length === 0) return <EmptyText icon="gift">No rewards in the catalog yet.</EmptyText>;
  return (
    <>
      <ul className="cw-grid">
        {items.map((item) => {
          const button = catalogButton(item, balance);
          return (
            <li key={item.id} className="cw-tile" aria-label={item.name}>
              {item.imageUrl ? (
                <img src={item.imageUrl} alt="" className="cw-tile-image" />
              ) : (
                <Icon name="gift" decorative className="cw-tile-image" />
              )}
              <strong>{item.name}</strong>
              <span className="cw-muted">{item.category}</span>
              <span>{formatNumber(item.pointsCost)} pts</span>
              <Button
                variant={button === 'Redeem' ? 'primary' : 'ghost'}
                disabled={button !== 'Redeem'}
                onClick={() => setChosen(item)}
              >
                {button}
              </Button>
            </li>
          );
        })}
      </ul>
      {chosen ? <CatalogRedeemSheet item={chosen} onClose={() => setChosen(null)} /> : null}
    </>
  );
}

function RetailerRows({
  retailers,
  onPick,
  inStock,
}: {
  retailers: Retailer[];
  onPick: (retailer: Retailer) => void;
  inStock?: boolean;
}) {
  return (
    <ul className="cw-rows">
      {retailers.map((r) => (
        <li key={r.id}>
          <button type="button" className="cw-row cw-row-button" onClick={() => onPick(r)}>
            <span className="cw-row-main">
              <strong>{r.name}</strong>
              <span className="cw-muted">{inStock ? `${r.code ?? ''} · In stock` : r.code}</span>
            </span>
            {r.distanceKm !== null && r.distanceKm !== undefined ? (
              <span className="cw-muted">{r.distanceKm} km</span>
            ) : null}
          </button>
        </li>
      ))}
    </ul>
  );
}

const FIND_WAYS = ['Nearby', 'Code', 'Scan'] as const;

/** Nearby retailers, or one found by its code or its QR. */
function RetailerChooser({
  nearby,
  onPick,
}: {
  nearby: ReactNode;
  onPick: (retailer: Retailer) => void;
}) {
  const [way, setWay] = useState<(typeof FIND_WAYS)[number]>('Nearby');
  return (
    <>
      <Switch options={FIND_WAYS} value={way} onChange={setWay} label="How to find the retailer" />
      {way === 'Nearby' ? nearby : null}
      {way === 'Code' ? <RetailerByCode onPick={onPick} /> : null}
      {way === 'Scan' ? <RetailerByScan onPick={onPick} /> : null}
    </>
  );
}

function ChosenRetailer({ retailer, onChange }: { retailer: Retailer; onChange: () => void }) {
  return (
    <div className="cw-row">
      <span className="cw-row-main">
        <strong>{retailer.name}</strong>
        <span className="cw-muted">Pickup point · {retailer.code}</span>
      </span>
      <button type="button" className="tw-link" onClick={onChange}>
        Change
      </button>
    </div>
  );
}

function CatalogRedeemSheet({ item, onClose }: { item: CatalogItem; onClose: () => void }) {
  const position = useSearchPosition();
  const stockists = useStockists(item.id, position);
  const redeem = useRedeem();
  const [retailer, setRetailer] = useState<Retailer | null>(null);
  const [asking, setAsking] = useState(false);
  const [done, setDone] = useState(false);

  if (done && retailer) {
    return (
      <Sheet title="Reserved for pickup" onClose={onClose}>
        <div className="cw-view" role="status">
          <p>
            Reserved! Collect {item.name} at {retailer.name}. The attendant confirms the hand-over —
            your points are only deducted then. Track it under My redemptions.
          </p>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  const list = stockists.data?.data ?? [];
  return (
    <>
      <Sheet
        title={retailer ? 'Confirm redemption' : 'Where will you collect it?'}
        onClose={onClose}
      >
        {retailer ? (
          <div className="cw-view">
            <p>
              Redeem {item.name} for {formatNumber(item.pointsCost)} pts?
            </p>
            <ChosenRetailer retailer={retailer} onChange={() => setRetailer(null)} />
            <p className="cw-muted">
              Points are only deducted when the retailer hands the item over.
            </p>
            <Button onClick={() => setAsking(true)}>Confirm with PIN</Button>
          </div>
        ) : (
          <div className="cw-view">
            <p>
              Choose the retailer where you'll pick up {item.name} — only outlets with it in stock
              are shown.
            </p>
            <RetailerChooser
              onPick={setRetailer}
              nearby={
                position === null || stockists.isPending ? (
                  <Spinner />
                ) : list.length === 0 ? (
                  <EmptyText icon="outlet">
                    No retailers near you have this in stock — try Code or Scan for a specific
                    outlet.
                  </EmptyText>
                ) : (
                  <RetailerRows retailers={list} onPick={setRetailer} inStock />
                )
              }
            />
          </div>
        )}
      </Sheet>
      {retailer ? (
        <PinSheet
          open={asking}
          message={`Redeem ${item.name} for ${formatNumber(item.pointsCost)} pts — pickup at ${retailer.name}.`}
          onClose={() => setAsking(false)}
          onConfirm={async (pin) => {
            await redeem({ channel: 'catalog', catalogItemId: item.id, kioskId: retailer.id, pin });
            setAsking(false);
            setDone(true);
          }}
        />
      ) : null}
    </>
  );
}

function RedeemAtRetailerSheet({ onClose }: { onClose: () => void }) {
  const balance = useBalance() ?? 0;
  const position = useSearchPosition();
  const retailers = useNearbyRetailers(position);
  const redeem = useRedeem();
  const [retailer, setRetailer] = useState<Retailer | null>(null);
  const [typed, setTyped] = useState('');
  const [asking, setAsking] = useState(false);
  const [sent, setSent] = useState<{ points: number; retailer: string } | null>(null);
  const points = pointsWithin(typed, balance);

  if (sent) {
    return (
      <Sheet title="Sent to retailer" onClose={onClose}>
        <div className="cw-view" role="status">
          <p>
            {formatNumber(sent.points)} pts requested at {sent.retailer}. The attendant will approve
            it — the points are only deducted once accepted.
          </p>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  const list = retailers.data?.data ?? [];
  return (
    <>
      <Sheet title="Redeem at a retailer" onClose={onClose}>
        {retailer ? (
          <div className="cw-view">
            <ChosenRetailer retailer={retailer} onChange={() => setRetailer(null)} />
            <Field label={`Points to redeem (max ${formatNumber(balance)})`}>
              <TextInput
                inputMode="numeric"
                placeholder="e.g. 500"
                value={typed}
                onChange={(event) => setTyped(event.target.value.replace(/\D/g, ''))}
              />
            </Field>
            <Button disabled={points === null} onClick={() => setAsking(true)}>
              Redeem with PIN
            </Button>
          </div>
        ) : (
          <RetailerChooser
            onPick={setRetailer}
            nearby={
              position === null || retailers.isPending ? (
                <Spinner />
              ) : list.length === 0 ? (
                <EmptyText icon="outlet">No retailers found near you.</EmptyText>
              ) : (
                <RetailerRows retailers={list} onPick={setRetailer} />
              )
            }
          />
        )}
      </Sheet>
      {retailer && points !== null ? (
        <PinSheet
          open={asking}
          message={`Redeem ${formatNumber(points)} pts at ${retailer.name}.`}
          onClose={() => setAsking(false)}
          onConfirm={async (pin) => {
            await redeem({ channel: 'kiosk_goods', kioskId: retailer.id, points, pin });
            setAsking(false);
            setSent({ points, retailer: retailer.name });
          }}
        />
      ) : null}
    </>
  );
}

function TransferSheet({ onClose }: { onClose: () => void }) {
  const balance = useBalance() ?? 0;
  const transfer = useTransfer();
  const [tab, setTab] = useState<'Phone book' | 'Enter number'>('Phone book');
  const contacts = useContacts(tab === 'Phone book');
  const [contact, setContact] = useState<Contact | null>(null);
  const [phone, setPhone] = useState('+254');
  const [typed, setTyped] = useState('');
  const [asking, setAsking] = useState(false);
  const [sent, setSent] = useState<{ points: number; to: string } | null>(null);
  const points = pointsWithin(typed, balance);
  const byContact = tab === 'Phone book';
  const recipient = (byContact ? contact?.name : phone.trim()) || 'recipient';
  const onTawindo = (contacts.data?.data ?? []).filter((c) => !!c.linkedUserId);

  if (sent) {
    return (
      <Sheet title="Points sent" onClose={onClose}>
        <div className="cw-view" role="status">
          <p>
            Sent {formatNumber(sent.points)} pts to {sent.to}.
          </p>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  return (
    <>
      <Sheet title="Transfer points" onClose={onClose}>
        <div className="cw-view">
          <Switch
            label="Recipient"
            options={['Phone book', 'Enter number'] as const}
            value={tab}
            onChange={setTab}
          />
          {!byContact ? (
            <Field label="Recipient phone">
              <TextInput
                type="tel"
                placeholder="+2547…"
                value={phone}
                onChange={(event) => setPhone(event.target.value)}
              />
            </Field>
          ) : contacts.isPending ? (
            <Spinner />
          ) : onTawindo.length === 0 ? (
            <EmptyText icon="contacts">
              No Tawindo contacts saved — pick from your phone book or enter a number.
            </EmptyText>
          ) : (
            <ul className="cw-rows" aria-label="Contacts">
              {onTawindo.map((c) => (
                <li key={c.id}>
                  <button
                    type="button"
                    className="cw-row cw-row-button"
                    aria-pressed={contact?.id === c.id}
                    onClick={() => setContact(c)}
                  >
                    <span className="cw-row-main">
                      <strong>{c.name}</strong>
                      <span className="cw-muted">{c.phone}</span>
                    </span>
                    {contact?.id === c.id ? <Icon name="check" decorative /> : null}
                  </button>
                </li>
              ))}
            </ul>
          )}
          <Field label={`Points to send (max ${formatNumber(balance)})`}>
            <TextInput
              inputMode="numeric"
              placeholder="e.g. 200"
              value={typed}
              onChange={(event) => setTyped(event.target.value.replace(/\D/g, ''))}
            />
          </Field>
          <Button
            disabled={!transferReady(byContact ? { contactId: contact?.id } : { phone }, points)}
            onClick={() => setAsking(true)}
          >
            Send with PIN
          </Button>
        </div>
      </Sheet>
      {points !== null ? (
        <PinSheet
          open={asking}
          message={`Send ${formatNumber(points)} pts to ${recipient}.`}
          onClose={() => setAsking(false)}
          onConfirm={async (pin) => {
            await transfer(
              byContact && contact
                ? { contactId: contact.id, points, pin }
                : { recipientPhone: phone.trim(), points, pin },
            );
            setAsking(false);
            setSent({ points, to: recipient });
          }}
        />
      ) : null}
    </>
  );
}

function MyRedemptions() {
  const redemptions = useRedemptions();
  if (redemptions.isPending) return <Spinner />;
  const rows = redemptions.data?.data ?? [];
  if (rows.length === 0) return <EmptyText icon="gift">No redemptions yet.</EmptyText>;
  return (
    <ul className="cw-rows">
      {rows.map((r) => (
        <li key={r.id} className="cw-row">
          <span className="cw-row-main">
            <strong>{r.catalogItem?.name || r.kiosk?.name || r.channel.replace(/_/g, ' ')}</strong>
            {r.channel === 'catalog' && r.kiosk?.name ? (
              <span className="cw-muted">Pickup: {r.kiosk.name}</span>
            ) : null}
            <span className="cw-muted">
              {formatDate(r.at)} · {r.status}
            </span>
          </span>
          <span className="cw-row-end">
            <strong>−{formatNumber(r.points)} pts</strong>
            <span className="cw-muted">{formatMoney(r.kesValue)}</span>
          </span>
        </li>
      ))}
    </ul>
  );
}
