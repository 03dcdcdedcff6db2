import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatDateTime, formatShortDay } from '../../core/formats/date-time';
import { formatMoney } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { StatTile } from '../../core/widgets/stat-tile';
import { TextInput } from '../../core/widgets/text-input';
import {
  payDebt,
  recordDebt,
  reportKeys,
  useDebtsBook,
  useParcelEarnings,
  useRecentSales,
  useSalesTotals,
  type DebtPayment,
} from '../reports-api';
import { canRecordPayment, debtLine, periodStarts, salesCount, type Debt } from './report-rules';
import '../restock/restock.css';

type Segment = 'sales' | 'parcels' | 'debts';

/** "Reports": takings, parcel earnings and the debts book. */
export function ReportsView() {
  const [segment, setSegment] = useState<Segment>('sales');
  return (
    <div className="rs-view">
      <Segmented
        label="Reports"
        value={segment}
        onChange={setSegment}
        options={[
          { value: 'sales', label: 'Sales' },
          { value: 'parcels', label: 'Parcels' },
          { value: 'debts', label: 'Debts' },
        ]}
      />
      {segment === 'sales' ? <Sales /> : segment === 'parcels' ? <Parcels /> : <Debts />}
    </div>
  );
}

function Sales() {
  const starts = useMemo(() => periodStarts(new Date()), []);
  const totals = useSalesTotals(starts);
  const recent = useRecentSales();
  const sales = recent.data?.data ?? [];
  const tile = (label: string, period?: { total?: unknown; count?: number }) => (
    <StatTile
      label={label}
      value={totals.data ? formatMoney(period?.total as number) : '…'}
      note={totals.data ? salesCount(period?.count ?? 0) : undefined}
    />
  );
  return (
    <>
      <div className="rs-row-actions">
        {tile('Today', totals.data?.today)}
        {tile('This week', totals.data?.week)}
        {tile('This month', totals.data?.month)}
      </div>
      <h3>Recent sales</h3>
      {recent.isLoading ? (
        <Spinner />
      ) : sales.length === 0 ? (
        <EmptyText icon="money-bag">No sales yet.</EmptyText>
      ) : (
        <ul className="rs-list">
          {sales.slice(0, 30).map((sale) => (
            <li key={sale.id} className="rs-item">
              <span className="rs-line-text">
                <strong>{sale.customerName || sale.customerPhone || 'Walk-in'}</strong>
                <span className="tw-small">{formatDateTime(sale.at ?? sale.createdAt)}</span>
              </span>
              <span className="rs-line-text">
                <strong>{formatMoney(sale.total)}</strong>
                {(sale.pointsAwarded ?? 0) > 0 ? (
                  <span className="tw-small">+{sale.pointsAwarded} pts</span>
                ) : null}
              </span>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function Parcels() {
  const earnings = useParcelEarnings();
  if (earnings.isLoading) return <Spinner />;
  const summary = earnings.data?.summary;
  const lines = earnings.data?.lines ?? [];
  if (lines.length === 0) {
    return (
      <EmptyText icon="parcel">No parcel earnings yet — send or handle a parcel to earn.</EmptyText>
    );
  }
  return (
    <>
      <div className="rs-row-actions">
        <StatTile
          label="Total earned"
          value={formatMoney(summary?.total)}
          note={`${summary?.parcels ?? 0} parcels`}
        />
        <StatTile label="Paid to wallet" value={formatMoney(summary?.paid)} />
        <StatTile label="Pending" value={formatMoney(summary?.pending)} />
      </div>
      <h3>Per parcel</h3>
      <ul className="rs-list">
        {lines.map((line) => (
          <li key={line.id} className="rs-item">
            <span className="rs-line-text">
              <strong>
                {line.trackingCode} · {line.role}
              </strong>
              <span className="tw-small">{formatShortDay(line.at)}</span>
            </span>
            <span className="rs-line-text">
              <strong>{formatMoney(line.amount)}</strong>
              <span className="tw-small">{line.paid ? 'paid to wallet' : 'pending'}</span>
            </span>
          </li>
        ))}
      </ul>
    </>
  );
}

function Debts() {
  const book = useDebtsBook();
  const [adding, setAdding] = useState(false);
  const [paying, setPaying] = useState<Debt | null>(null);
  if (book.isLoading) return <Spinner />;
  const debts = book.data?.debts ?? [];
  return (
    <>
      <StatTile label="Outstanding debt" value={formatMoney(book.data?.outstanding)} />
      <Button variant="ghost" onClick={() => setAdding(true)}>
        ＋ Record credit sale
      </Button>
      {debts.length === 0 ? (
        <EmptyText icon="money-bag">No customer debts recorded.</EmptyText>
      ) : (
        <ul className="rs-list">
          {debts.map((debt) => {
            const open = debt.status !== 'cleared';
            return (
              <li key={debt.id} className="rs-item">
                <span className="rs-line-text">
                  <strong>{debt.customerName || 'Customer'}</strong>
                  {debt.customerPhone ? <span>{debt.customerPhone}</span> : null}
                  <span className="tw-small">{open ? 'Open' : 'Cleared'}</span>
                  <span>{debtLine(debt)}</span>
                </span>
                {open ? (
                  <Button variant="ghost" onClick={() => setPaying(debt)}>
                    Record payment
                  </Button>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      {adding ? <NewDebtSheet onClose={() => setAdding(false)} /> : null}
      {paying ? <PaymentSheet debt={paying} onClose={() => setPaying(null)} /> : null}
    </>
  );
}

function useSaver() {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const submission = useSubmissionKey();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const save = async <B,>(body: B, send: (key: string) => Promise<unknown>, onDone: () => void) => {
    setSaving(true);
    setError('');
    try {
      await send(submission.for(body));
      submission.done();
      await invalidateKeys(queryClient, [reportKeys.debts]);
      onDone();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSaving(false);
    }
  };
  return { api, save, saving, error };
}

function NewDebtSheet({ onClose }: { onClose: () => void }) {
  const { api, save, saving, error } = useSaver();
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [amount, setAmount] = useState('');
  const principal = Number(amount);
  const ready = name.trim() !== '' && Number.isFinite(principal) && principal > 0;
  return (
    <Sheet title="Record credit sale" onClose={onClose}>
      <form
        className="rs-pay"
        onSubmit={(event) => {
          event.preventDefault();
          if (!ready || saving) return;
          const body = {
            customerName: name.trim(),
            principal,
            ...(phone.trim() ? { customerPhone: phone.trim() } : {}),
          };
          void save(body, (key) => recordDebt(api, body, key), onClose);
        }}
      >
        <Field label="Customer name">
          <TextInput value={name} onChange={(event) => setName(event.target.value)} />
        </Field>
        <Field label="Phone (optional)">
          <TextInput
            type="tel"
            placeholder="+254…"
            value={phone}
            onChange={(event) => setPhone(event.target.value)}
          />
        </Field>
        <Field label="Amount owed (KES)">
          <TextInput
            inputMode="decimal"
            value={amount}
            onChange={(event) => setAmount(event.target.value)}
          />
        </Field>
        {error ? (
          <p className="rs-error" role="alert">
            {error}
          </p>
        ) : null}
        <Button type="submit" disabled={!ready} busy={saving} busyText="Saving…">
          Record debt
        </Button>
      </form>
    </Sheet>
  );
}

const METHODS: ReadonlyArray<DebtPayment['method']> = ['cash', 'mpesa', 'card'];

function PaymentSheet({ debt, onClose }: { debt: Debt; onClose: () => void }) {
  const { api, save, saving, error } = useSaver();
  const [amount, setAmount] = useState(String(debt.balance ?? ''));
  const [method, setMethod] = useState<DebtPayment['method']>('cash');
  const ready = canRecordPayment(amount, debt.balance);
  return (
    <Sheet title={`Payment · ${debt.customerName || 'Customer'}`} onClose={onClose}>
      <form
        className="rs-pay"
        onSubmit={(event) => {
          event.preventDefault();
          if (!ready || saving) return;
          const body: DebtPayment = { amount: Number(amount.trim()), method };
          void save(body, (key) => payDebt(api, debt.id, body, key), onClose);
        }}
      >
        <p>Owes {formatMoney(debt.balance)}</p>
        <Field label="Amount (KES)">
          <TextInput
            inputMode="decimal"
            value={amount}
            onChange={(event) => setAmount(event.target.value)}
          />
        </Field>
        <Segmented
          role="radio"
          label="Method"
          value={method}
          onChange={setMethod}
          options={METHODS.map((m) => ({ value: m, label: m[0].toUpperCase() + m.slice(1) }))}
        />
        {error ? (
          <p className="rs-error" role="alert">
            {error}
          </p>
        ) : null}
        <Button type="submit" disabled={!ready} busy={saving} busyText="Saving…">
          Record payment
        </Button>
      </form>
    </Sheet>
  );
}
