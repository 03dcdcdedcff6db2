import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatDateTime } from '../../core/formats/date-time';
import { formatMoney } from '../../core/formats/money';
import { PinSheet } from '../../core/payments/pin-sheet';
import { usePinGuardedWrite } from '../../core/payments/pin-guarded';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Spinner } from '../../core/widgets/spinner';
import {
  hqOrderKeys,
  useAnswerWalletApproval,
  useWalletApprovals,
  walletKeys,
  type WalletApproval,
} from '../restock-api';
import { statusText } from './buy-tab';
import type { ApiClient } from '../../core/api/api-client';
import './restock.css';

const APPROVE_KEYS = [hqOrderKeys.approvals, walletKeys.me, hqOrderKeys.orders] as const;

function approve(api: ApiClient, input: { id: string; pin: string }) {
  return api.post<WalletApproval>(
    `/kiosk/wallet-approvals/${encodeURIComponent(input.id)}/approve`,
    { pin: input.pin },
  );
}

/** The owner's list of wallet payments sub-admins started, to approve with the PIN. */
export function WalletApprovalsView() {
  const approvals = useWalletApprovals();
  const decline = useAnswerWalletApproval();
  const approveWithPin = usePinGuardedWrite(approve, APPROVE_KEYS);
  const [approving, setApproving] = useState<WalletApproval | null>(null);
  const list = Array.isArray(approvals.data) ? approvals.data : [];
  if (approvals.isLoading) return <Spinner />;
  return (
    <div className="rs-view">
      {list.length === 0 ? (
        <EmptyText icon="wallet">
          No wallet payment requests yet. Sub-admin wallet checkouts land here for your approval.
        </EmptyText>
      ) : (
        <ul className="rs-list">
          {list.map((request) => (
            <li key={request.id} className="rs-item">
              <div className="rs-line-text">
                <strong>{request.order?.code}</strong>
                <span>{statusText(request.status)}</span>
                <span>{formatMoney(request.amount)} from the kiosk wallet</span>
                <span className="tw-small">
                  {request.requestedBy?.fullName || 'Sub-admin'} ·{' '}
                  {formatDateTime(request.createdAt)}
                </span>
                {request.status === 'pending' ? (
                  <div className="rs-row-actions">
                    <Button
                      variant="ghost"
                      disabled={decline.isPending}
                      onClick={() => decline.mutate({ id: request.id, approve: false })}
                    >
                      Decline
                    </Button>
                    <Button onClick={() => setApproving(request)}>Approve</Button>
                  </div>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      )}
      {decline.error ? (
        <p className="rs-error" role="alert">
          {errorMessage(decline.error, 'Action failed')}
        </p>
      ) : null}
      <PinSheet
        open={approving !== null}
        title="Approve wallet payment"
        message={
          approving
            ? `Pay ${formatMoney(approving.amount)} for order ${approving.order?.code ?? ''} from the kiosk wallet, requested by ${approving.requestedBy?.fullName || 'a sub-admin'}.`
            : undefined
        }
        confirmLabel="Approve & pay"
        busyLabel="Approving…"
        failureFallback="Action failed"
        onClose={() => setApproving(null)}
        onConfirm={async (pin) => {
          if (!approving) return;
          await approveWithPin({ id: approving.id, pin });
          setApproving(null);
        }}
      />
    </div>
  );
}
