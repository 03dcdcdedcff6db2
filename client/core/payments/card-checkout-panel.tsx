import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { invalidateKeys } from '../api/query';
import { formatMoney } from '../formats/money';
import { openOutside } from '../startup/open-outside';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { Icon } from '../widgets/icon';
import { Spinner } from '../widgets/spinner';
import { TextInput } from '../widgets/text-input';
import { CardForm } from './card-form';
import type { CardDetails } from './card-rules';
import {
  AttemptKeys,
  chargeCard,
  chargeOutcome,
  isDefiniteRefusal,
  paymentMethodKeys,
  useSavedCards,
  type ChargeAnswer,
  type ChargeBody,
  type SavedPaymentMethod,
} from './payments-api';
import './payments.css';

const DECLINED = 'The card was declined. Try another card.';
const CHARGE_FAILED = 'Charge failed — try again';
const NEW_CARD = 'new';

export interface CardCheckoutPanelProps {
  paymentId: string;
  /** In KES. */
  amount: number;
  checkoutUrl?: string | null;
  onCharged?: (answer: ChargeAnswer) => void;
}

/**
 * Usage: `<CardCheckoutPanel paymentId={payment.id} amount={payment.amount}
 * checkoutUrl={payment.checkoutUrl} onCharged={startPolling} />` once the API has created a
 * payment of mode "card".
 */
export function CardCheckoutPanel(props: CardCheckoutPanelProps) {
  if (props.checkoutUrl) {
    const url = props.checkoutUrl;
    return (
      <a
        className="tw-button tw-button-primary"
        href={url}
        target="_blank"
        rel="noopener noreferrer"
        onClick={(e) => {
          e.preventDefault();
          openOutside(url);
        }}
      >
        Open secure card checkout <Icon name="arrow-right" decorative />
      </a>
    );
  }
  return <SavedOrNewCard {...props} />;
}

function expiryText(card: SavedPaymentMethod): string {
  const month = String(card.maskedDetails?.expiryMonth ?? '').padStart(2, '0');
  const year = String(card.maskedDetails?.expiryYear ?? '').slice(-2);
  return `Expires ${month}/${year}`;
}

function SavedOrNewCard({ paymentId, amount, onCharged }: CardCheckoutPanelProps) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const saved = useSavedCards();
  const cards = (Array.isArray(saved.data) ? saved.data : []).filter((m) => m.type === 'card');
  const [picked, setPicked] = useState<string | null>(null);
  const [pin, setPin] = useState('');
  const [card, setCard] = useState<CardDetails | undefined>();
  const [saveCard, setSaveCard] = useState(false);
  const [charging, setCharging] = useState(false);
  const [error, setError] = useState('');
  const [charged, setCharged] = useState<ChargeAnswer | null>(null);
  const keys = useRef(new AttemptKeys());

  if (saved.isPending) return <Spinner label="Loading your cards" />;
  if (charged) return <ChargedLine answer={charged} amount={amount} />;

  const preselected = cards.find((c) => c.isDefault)?.id ?? cards[0]?.id ?? NEW_CARD;
  const choice =
    picked && (picked === NEW_CARD || cards.some((c) => c.id === picked)) ? picked : preselected;
  const usingSaved = choice !== NEW_CARD;
  const ready = usingSaved ? pin.length >= 4 : card !== undefined;

  function choose(id: string) {
    setPicked(id);
    setError('');
  }

  async function pay() {
    if (!ready || charging) return;
    const body: ChargeBody = usingSaved
      ? { paymentMethodId: choice, pin }
      : { card: card!, saveCard };
    // What is charged, without the card's secrets: a new card counts by its number and expiry.
    const what = usingSaved
      ? `saved:${choice}:${amount}`
      : `new:${card!.pan.slice(-4)}:${card!.pan.length}:${card!.expiryMonth}/${card!.expiryYear}:${amount}`;
    const key = keys.current.keyFor(what);
    setCharging(true);
    setError('');
    try {
      const answer = await chargeCard(api, paymentId, body, key);
      keys.current.settle();
      const outcome = chargeOutcome(answer);
      if (outcome === 'declined') {
        setError(DECLINED);
        return;
      }
      if (outcome === 'unknown') {
        setError(CHARGE_FAILED);
        return;
      }
      setPin('');
      setCharged(answer);
      onCharged?.(answer);
      void invalidateKeys(queryClient, [paymentMethodKeys.all]);
    } catch (failure) {
      if (isDefiniteRefusal(failure)) keys.current.settle();
      if (usingSaved) setPin('');
      setError(errorMessage(failure, CHARGE_FAILED));
    } finally {
      setCharging(false);
    }
  }

  return (
    <div className="tw-card-panel">
      {cards.length > 0 ? (
        <div className="tw-card-choices" role="radiogroup" aria-label="Card">
          {cards.map((c) => (
            <button
              key={c.id}
              type="button"
              role="radio"
              aria-checked={choice === c.id}
              className="tw-card-choice"
              onClick={() => choose(c.id)}
            >
              <Icon name="card" decorative />
              <span>
                <strong>
                  {c.maskedDetails?.brand || 'Card'} •••• {c.maskedDetails?.last4}
                </strong>
                <small>
                  {expiryText(c)}
                  {c.isDefault ? ' · Default' : ''}
                </small>
              </span>
              {choice === c.id ? <Icon name="check" decorative /> : null}
            </button>
          ))}
          <button
            type="button"
            role="radio"
            aria-checked={choice === NEW_CARD}
            className="tw-card-choice"
            onClick={() => choose(NEW_CARD)}
          >
            <Icon name="plus" decorative />
            <span>
              <strong>Use a new card</strong>
            </span>
            {choice === NEW_CARD ? <Icon name="check" decorative /> : null}
          </button>
        </div>
      ) : null}
      {usingSaved ? (
        <Field label="Account PIN" hint="Your PIN confirms charges on saved cards.">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="off"
            placeholder="••••"
            maxLength={6}
            value={pin}
            onChange={(e) => setPin(e.target.value.replace(/\D/g, '').slice(0, 6))}
          />
        </Field>
      ) : (
        <>
          <CardForm onChange={setCard} />
          <label className="tw-check">
            <input
              type="checkbox"
              checked={saveCard}
              onChange={(e) => setSaveCard(e.target.checked)}
            />
            Save this card to my account
          </label>
        </>
      )}
      <Button disabled={!ready} busy={charging} busyText="Charging…" onClick={() => void pay()}>
        Pay {formatMoney(amount)}
      </Button>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function ChargedLine({ answer, amount }: { answer: ChargeAnswer; amount: number }) {
  const last4 = answer.card?.last4;
  return (
    <div className="tw-card-charged" role="status">
      <p>
        <Icon name="check" decorative /> {answer.card?.brand || 'Card'}
        {last4 ? ` •••• ${last4}` : ''} charged {formatMoney(amount)}
        {answer.status === 'completed' ? ' — payment confirmed.' : ' — waiting for confirmation…'}
      </p>
      {answer.simulated ? <small>dev: simulated charge</small> : null}
    </div>
  );
}
