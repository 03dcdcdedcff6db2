import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { cachedGet, cachedList } from '../api/query';
import type { Amount } from '../formats/money';
import { usePinGuardedWrite } from './pin-guarded';

export interface StaffWallet {
  available: Amount;
  locked?: Amount;
}

export interface WalletTransaction {
  id: string;
  type: string;
  /** Signed: money out is negative. */
  amount: Amount;
  balanceAfter?: Amount;
  at?: string;
}

export interface Payout {
  id: string;
  amount: Amount;
  method?: string;
  status: string;
  at?: string;
  externalRef?: string | null;
  /** Why a payout was rejected or failed, when the platform says. */
  reason?: string | null;
}

export interface CashOutRequest {
  amount: number;
  phone: string;
  pin: string;
  key: string;
}

export const staffWalletKeys = {
  wallet: ['wallets', 'me'] as const,
  transactions: ['wallets', 'me', 'transactions'] as const,
  payouts: ['payouts'] as const,
};

export const WALLET_TRANSACTIONS_QUERY = { page: 1, limit: 30 };
export const PAYOUTS_QUERY = { page: 1, limit: 20 };

export function useStaffWallet() {
  const api = useApiClient();
  return useQuery(cachedGet<StaffWallet>(api, staffWalletKeys.wallet, '/wallets/me'));
}

export function useWalletTransactions() {
  const api = useApiClient();
  return useQuery(
    cachedList<WalletTransaction>(
      api,
      staffWalletKeys.transactions,
      '/wallets/me/transactions',
      WALLET_TRANSACTIONS_QUERY,
    ),
  );
}

export function usePayouts(enabled = true) {
  const api = useApiClient();
  return useQuery(
    cachedList<Payout>(api, staffWalletKeys.payouts, '/payouts', PAYOUTS_QUERY, undefined, enabled),
  );
}

/** The PIN rides in the request so the platform checks it there. */
export function requestCashOut(api: ApiClient, request: CashOutRequest) {
  return api.post<Payout>(
    '/payouts',
    {
      amount: request.amount,
      method: 'mpesa',
      destination: { phone: request.phone },
      pin: request.pin,
    },
    { 'Idempotency-Key': request.key },
  );
}

const CASH_OUT_MARKS = [staffWalletKeys.wallet, staffWalletKeys.payouts];

export function useCashOut() {
  return usePinGuardedWrite(requestCashOut, CASH_OUT_MARKS);
}
