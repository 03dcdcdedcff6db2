import './till.css';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { Sheet } from '../core/widgets/sheet';
import { useSaleEngine, useTill } from './sale-engine-context';
import type { PaymentMethod, SplitMethod } from './sale-engine';
import { MpesaReceivedToggle, TillPromptPanel } from './till-prompt';
import { phoneChargeLabel } from './till-texts';

const METHOD_LABELS: Record<PaymentMethod, string> = {
  cash: 'Cash',
  mpesa: 'M-Pesa',
  card: 'Card',
  debt: 'Debt',
};
const SPLIT_LABELS: Record<SplitMethod, string> = { cash: 'Cash', mpesa: 'M-Pesa', card: 'Card' };

/**
 * The M-Pesa part of taking payment: the till prompt when prompts are in use, else the
 * "received on the till" toggle; nothing offline, where no confirmation is asked for.
 */
export function MpesaSettlement() {
  const { engine, sale } = useSaleEngine();
  const { settings, online } = useTill();
  const amount = sale.amounts.mpesaAmount;
  if (amount <= 0 || !online) return null;
  if (sale.promptsInUse) {
    return (
      <TillPromptPanel
        key={amount}
        amount={amount}
        customerPhone={sale.draft.phone}
        simulated={settings?.tillPromptsSimulated === true}
        onSucceeded={() => engine.markPromptSucceeded()}
      />
    );
  }
  return (
    <MpesaReceivedToggle
      amount={amount}
      confirmed={sale.draft.mpesaManuallyConfirmed}
      onChange={(confirmed) => engine.setMpesaReceived(confirmed)}
    />
  );
}

/** The phone layout's "Take payment" sheet. */
export function TakePaymentSheet({ onClose }: { onClose: () => void }) {
  const { engine, sale } = useSaleEngine();
  const { settings } = useTill();
  const { amounts, draft } = sale;
  const dealsFound =
    sale.lookup.status === 'found' && (sale.lookup.context.claimedDeals ?? []).length > 0;

  return (
    <Sheet title="Take payment" onClose={onClose} className="till-sheet">
      <div className="till-row till-total-row">
        <span>Subtotal</span>
        <strong>{formatMoney(amounts.subtotal)}</strong>
      </div>

      <div className="till-payment-head">
        <h3>Payment</h3>
        <label className="till-switch">
          <input
            type="checkbox"
            checked={draft.split}
            onChange={(event) => engine.setSplit(event.target.checked)}
          />
          Split payment
        </label>
      </div>

      {draft.split ? (
        <div className="till-split">
          {(Object.keys(SPLIT_LABELS) as SplitMethod[]).map((method) => (
            <label key={method} className="till-label">
              {SPLIT_LABELS[method]}
              <input
                type="text"
                inputMode="decimal"
                value={draft.splitAmounts[method]}
                onChange={(event) => engine.setSplitAmount(method, event.target.value)}
              />
            </label>
          ))}
          <div className="till-row">
            <span>Debt (remainder)</span>
            <strong>{formatMoney(amounts.debt)}</strong>
          </div>
          {amounts.splitPaid > amounts.subtotal ? (
            <p className="till-error">Split amounts exceed the subtotal.</p>
          ) : null}
        </div>
      ) : (
        <div className="till-methods" role="group" aria-label="Payment method">
          {(Object.keys(METHOD_LABELS) as PaymentMethod[]).map((method) => (
            <button
              key={method}
              type="button"
              className="till-method"
              aria-pressed={draft.method === method}
              onClick={() => engine.setMethod(method)}
            >
              {METHOD_LABELS[method]}
            </button>
          ))}
        </div>
      )}

      {amounts.debt > 0 ? (
        <div className="till-debt-box">
          <strong>{`${formatMoney(amounts.debt)} sold on credit`}</strong>
          <p>A debt sale needs the customer&apos;s phone number — it goes to your Debts book.</p>
          <label className="till-label">
            Customer phone
            <input
              type="tel"
              value={draft.phone}
              placeholder="+2547…"
              onChange={(event) => engine.setPhone(event.target.value)}
            />
          </label>
        </div>
      ) : null}

      <MpesaSettlement />
      {amounts.mpesaAmount > 0 && settings?.paybill ? (
        <p className="till-note">
          {`Or the customer pays Pay Bill ${settings.paybill} · Account ${settings.paybillAccount ?? ''} — Tawindo forwards it to your payment method.`}
        </p>
      ) : null}

      {sale.error ? (
        <p className="till-error" role="alert">
          {sale.error}
        </p>
      ) : null}

      <Button disabled={!sale.canCharge} onClick={() => void engine.charge()}>
        {phoneChargeLabel(sale)}
      </Button>
      {dealsFound ? (
        <p className="till-note">Claimed deals apply at checkout — final total may be lower.</p>
      ) : null}
    </Sheet>
  );
}
