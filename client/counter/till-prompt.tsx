import './till.css';
import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { fetchTillPrompt, sendTillPrompt, type TillPrompt } from './kiosk-api';
import { phoneDigits } from './sale-engine';
import { toNumber } from './till-book';

/** How often a pending prompt is asked about; the platform ends the prompt, not the till. */
export const PROMPT_POLL_MS = 3000;

interface TillPromptPanelProps {
  /** The M-Pesa amount; the caller keys the panel by it so a new amount starts afresh. */
  amount: number;
  /** The customer phone of the sale, to pre-fill the form. */
  customerPhone: string;
  simulated: boolean;
  onSucceeded: () => void;
}

/**
 * The M-Pesa till prompt: a form that sends a payment prompt to the customer's phone, then
 * follows the prompt every 3 seconds until the customer pays or it fails.
 */
export function TillPromptPanel({
  amount,
  customerPhone,
  simulated,
  onSucceeded,
}: TillPromptPanelProps) {
  const api = useApiClient();
  // Follows the sale's customer phone until the assistant types another number here.
  const [typedPhone, setPhone] = useState<string | null>(null);
  const phone = typedPhone ?? customerPhone;
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [prompt, setPrompt] = useState<TillPrompt | null>(null);
  const [sentTo, setSentTo] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const succeeded = useRef(onSucceeded);
  succeeded.current = onSucceeded;
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const pendingId = prompt?.status === 'pending' ? prompt.id : null;
  useEffect(() => {
    if (!pendingId) return;
    const timer = window.setInterval(() => {
      fetchTillPrompt(api, pendingId).then(
        (next) => {
          // A prompt forgotten or replaced meanwhile is no longer this one.
          setPrompt((current) => (current?.id === next.id ? next : current));
        },
        () => undefined,
      );
    }, PROMPT_POLL_MS);
    return () => window.clearInterval(timer);
  }, [api, pendingId]);

  useEffect(() => {
    if (prompt?.status === 'success') succeeded.current();
    if (prompt?.status === 'failed') {
      setFailure(prompt.resultDesc || 'Customer declined or timed out');
      setPrompt(null);
    }
  }, [prompt]);

  async function send() {
    setSending(true);
    setError(null);
    setFailure(null);
    const target = phone.trim();
    try {
      const sent = await sendTillPrompt(api, target, amount, globalThis.crypto.randomUUID());
      if (!alive.current) return;
      setSentTo(target);
      setPrompt(sent);
    } catch (e) {
      if (alive.current) setError(errorMessage(e, 'Prompt failed'));
    } finally {
      if (alive.current) setSending(false);
    }
  }

  if (prompt?.status === 'success') {
    return (
      <div className="till-prompt till-prompt-success" role="status">
        <strong>{`${formatMoney(prompt.amount)} received`}</strong>
        {prompt.mpesaReceipt ? (
          <span className="till-receipt-code">{prompt.mpesaReceipt}</span>
        ) : null}
      </div>
    );
  }

  if (prompt?.status === 'pending') {
    const fee = toNumber(prompt.transactionFee);
    return (
      <div className="till-prompt till-prompt-pending" role="status">
        <p>{`Prompt sent to ${sentTo} — waiting for their M-Pesa PIN…`}</p>
        {fee > 0 ? (
          <p>{`Customer pays ${formatMoney(prompt.total)} (incl. ${formatMoney(fee)} transaction fee)`}</p>
        ) : null}
        {prompt.simulated ? (
          <p className="till-dev-note">(dev: simulated — fire the callback to settle)</p>
        ) : null}
        <Button variant="ghost" onClick={() => setPrompt(null)}>
          Cancel / resend
        </Button>
      </div>
    );
  }

  return (
    <div className="till-prompt">
      {failure ? <p className="till-error" role="alert">{`${failure} — try again.`}</p> : null}
      <label className="till-label">
        Customer&apos;s M-Pesa phone
        <input
          type="tel"
          value={phone}
          placeholder="+2547…"
          onChange={(event) => setPhone(event.target.value)}
        />
      </label>
      <Button
        onClick={() => void send()}
        disabled={phoneDigits(phone) < 10}
        busy={sending}
        busyText="Sending…"
      >
        {`Prompt ${formatMoney(amount)}`}
      </Button>
      {error ? (
        <p className="till-error" role="alert">
          {error}
        </p>
      ) : null}
      {simulated ? (
        <p className="till-dev-note">(dev: payment rails not configured — prompts are simulated)</p>
      ) : null}
    </div>
  );
}

interface MpesaReceivedToggleProps {
  amount: number;
  confirmed: boolean;
  onChange: (confirmed: boolean) => void;
}

/** Without till prompts: the assistant confirms the M-Pesa payment seen on the till. */
export function MpesaReceivedToggle({ amount, confirmed, onChange }: MpesaReceivedToggleProps) {
  return (
    <button
      type="button"
      className={`till-toggle${confirmed ? ' till-toggle-on' : ''}`}
      aria-pressed={confirmed}
      onClick={() => onChange(!confirmed)}
    >
      <span>{`${formatMoney(amount)} received on the till`}</span>
      <small>{confirmed ? 'confirmed' : 'tap to confirm'}</small>
    </button>
  );
}
