import { formatMoney, toAmount, type Amount } from '../formats/money';

const TYPE_LABELS: Readonly<Record<string, string>> = {
  topup: 'Top-up',
  token_cashback: 'Token cashback',
  parcel_commission: 'Parcel commission',
  redemption_reimbursement: 'Redemption reimbursement',
  points_purchase: 'Points purchase',
  cashout: 'Cash-out',
  payout: 'Payout',
  fee: 'Fee',
  hq_handling_fee: 'Partner handling fee',
  delivery_fee: 'Delivery fee',
  onboarding_fee: 'Onboarding fee',
  field_team_commission: 'Field team commission',
  agent_promotion: 'Agent promotion commission',
  adjustment: 'Adjustment',
};

/** A wallet movement's label; an unknown type reads with its underscores as spaces. */
export function walletTypeLabel(type: string | null | undefined): string {
  if (!type) return '';
  return Object.hasOwn(TYPE_LABELS, type) ? TYPE_LABELS[type] : type.replace(/_/g, ' ');
}

/** "+KES 1,200" for money in, "−KES 300" for money out. */
export function signedWalletAmount(amount: Amount): string {
  const value = toAmount(amount);
  return `${value < 0 ? '−' : '+'}${formatMoney(Math.abs(value))}`;
}

export type PayoutOutcome = 'sent' | 'awaiting' | 'unconfirmed' | 'failed';

const SENT = new Set(['processing', 'paid', 'completed']);
const REFUSED = new Set(['failed', 'rejected']);

/**
 * What a cash-out answer means. Only the statuses that say the money went out read as sent;
 * a refusal reads as failed, and a status the client does not know reads as still being
 * confirmed, so nobody asks for the same money twice on a guess.
 */
export function payoutOutcome(answer: { status?: string | null; externalRef?: string | null }) {
  const status = answer.status ?? '';
  if (REFUSED.has(status)) return 'failed';
  if (SENT.has(status)) return 'sent';
  if (status === 'requested' && !answer.externalRef) return 'awaiting';
  return 'unconfirmed';
}

export function payoutOutcomeTexts(
  outcome: PayoutOutcome,
  amount: string,
  phone: string,
): { title: string; text: string } {
  switch (outcome) {
    case 'sent':
      return {
        title: 'Cash-out sent',
        text: `${amount} is on its way to ${phone}. Track it in payout history.`,
      };
    case 'awaiting':
      return {
        title: 'Cash-out awaiting approval',
        text: `${amount} to ${phone} needs an admin to approve it before it is sent — that is normal for a first large cash-out. You will be notified once it goes out.`,
      };
    case 'unconfirmed':
      return {
        title: 'Cash-out being confirmed',
        text: `${amount} to ${phone} was sent but the payment service has not confirmed it yet. Do not request it again — we are checking, and you will be notified either way.`,
      };
    case 'failed':
      return {
        title: 'Cash-out failed',
        text: `${amount} could not be sent to ${phone}. The money is back in your wallet — please try again.`,
      };
  }
}

/** A payout's status for the history: the word with a capital, and whether it failed. */
export function payoutStatusText(status: string | null | undefined): {
  text: string;
  failed: boolean;
} {
  const words = (status ?? '').replace(/_/g, ' ');
  return {
    text: words.charAt(0).toUpperCase() + words.slice(1),
    failed: REFUSED.has(status ?? ''),
  };
}

/** "Withdraw" is offered for 0 < amount ≤ available, a number of 10+ characters and 4+ PIN digits. */
export function cashOutReady(form: {
  amount: number;
  available: number;
  phone: string;
  pin: string;
}): boolean {
  return (
    Number.isFinite(form.amount) &&
    form.amount > 0 &&
    form.amount <= form.available &&
    form.phone.trim().length >= 10 &&
    form.pin.length >= 4
  );
}
