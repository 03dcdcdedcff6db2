import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { formatMoney } from '../../core/formats/money';
import { EmptyText } from '../../core/widgets/empty-text';
import { Spinner } from '../../core/widgets/spinner';
import {
  fetchInvoices,
  intlKeys,
  payInvoice,
  useIntlInvoices,
  type IntlInvoice,
  type InvoicePayment,
  type PayMode,
} from './intl-api';
import { breakdownLines, invoiceHeadline, rateLine } from './intl-rules';
import './abroad.css';
import { PaymentLines } from '../cart/payment-lines';
import { FormError } from '../../core/session/form-parts';

export const INVOICE_POLL_MS = 3000;

export function InvoiceBreakdown({ invoice }: { invoice: IntlInvoice }) {
  return (
    <dl className="intl-breakdown">
      {breakdownLines(invoice).map((line) => (
        <div key={line.label}>
          <dt>{line.label}</dt>
          <dd>{formatMoney(line.amount)}</dd>
        </div>
      ))}
      <div className="intl-total">
        <dt>Total</dt>
        <dd>{formatMoney(invoice.total)}</dd>
      </div>
      <p className="tw-small">{rateLine(invoice)}</p>
    </dl>
  );
}

/**
 * Pays a pending invoice by the chosen means, then watches the invoices until this one is
 * paid. The watch has no time limit and ends when the block leaves the screen.
 */
export function InvoicePaymentBlock({ invoice }: { invoice: IntlInvoice }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const [payment, setPayment] = useState<InvoicePayment | null>(null);

  useEffect(() => {
    if (!payment) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const round = async () => {
      const list = await fetchInvoices(api).catch(() => null);
      if (stopped) return;
      const mine = Array.isArray(list) ? list.find((i) => i.id === invoice.id) : undefined;
      if (mine?.status === 'paid') {
        void invalidateKeys(queryClient, [intlKeys.invoices, intlKeys.requests]);
        return;
      }
      timer = setTimeout(() => void round(), INVOICE_POLL_MS);
    };
    void round();
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [api, queryClient, payment, invoice.id]);

  const pay = async (mode: PayMode) => {
    setSending(true);
    setError('');
    try {
      const answer = await payInvoice(api, invoice.id, mode);
      setPayment(answer);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="intl-pay" aria-label={`Pay ${invoice.code}`} role="group">
      <div className="intl-pay-buttons">
        <button
          type="button"
          className="tw-button"
          disabled={sending}
          onClick={() => void pay('stk')}
        >
          📲 STK push
        </button>
        <button
          type="button"
          className="tw-button"
          disabled={sending}
          onClick={() => void pay('paybill')}
        >
          🏦 Paybill
        </button>
        <button
          type="button"
          className="tw-button"
          disabled={sending}
          onClick={() => void pay('card')}
        >
          💳 Card
        </button>
      </div>
      <FormError message={error} className="tw-error" />
      {payment ? (
        <div className="intl-pay-result" role="status">
          <PaymentLines payment={payment} />
          <p className="tw-small">You'll be notified once the payment settles.</p>
        </div>
      ) : null}
    </div>
  );
}

function statusTag(status: string): string {
  if (status === 'paid') return 'Paid';
  if (status === 'pending') return 'Pending';
  return status;
}

export function InvoiceCard({ invoice }: { invoice: IntlInvoice }) {
  return (
    <article className="intl-card" aria-label={`Invoice ${invoice.code}`}>
      <header className="intl-card-head">
        <strong>{invoice.code}</strong>
        <span className={`intl-tag is-${invoice.status}`}>{statusTag(invoice.status)}</span>
      </header>
      <p className="tw-small">{invoiceHeadline(invoice)}</p>
      <InvoiceBreakdown invoice={invoice} />
      {invoice.status === 'pending' ? <InvoicePaymentBlock invoice={invoice} /> : null}
    </article>
  );
}

/** Me → Invoices: the partners' invoices, each payable while pending. */
export function InvoicesView() {
  const invoices = useIntlInvoices();
  if (invoices.isPending) return <Spinner />;
  const rows = Array.isArray(invoices.data) ? invoices.data : [];
  if (rows.length === 0)
    return <EmptyText>No invoices yet. Buy-for-me and Send-to-me invoices appear here.</EmptyText>;
  return (
    <div className="intl-list">
      {rows.map((invoice) => (
        <InvoiceCard key={invoice.id} invoice={invoice} />
      ))}
    </div>
  );
}
