import { useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { PhoneInput } from '../core/formats/phone-input';
import { Button } from '../core/widgets/button';
import { Sheet } from '../core/widgets/sheet';
import { sendInvite } from './consumer-api';

export type InviteType = 'deal' | 'product' | 'outlet' | 'event' | 'hotel' | 'cause';

/** What the customer is told, by how the platform reached the friend. */
export function inviteSentText(channel: string | undefined): string {
  if (channel === 'notification') return '✓ Invited — they got an in-app notification.';
  if (channel === 'whatsapp')
    return '✓ WhatsApp invite sent — if they’re not on WhatsApp, we text them instead.';
  return '✓ SMS sent with the details and your referral code.';
}

/** Invite a friend to an item: a notification, a WhatsApp message or an SMS. */
export function InviteSheet({
  type,
  refId,
  title,
  onClose,
}: {
  type: InviteType;
  refId: string;
  title: string;
  onClose: () => void;
}) {
  const api = useApiClient();
  const [phone, setPhone] = useState('');
  // The phone field keeps what was typed; a fresh one is the cleared field.
  const [field, setField] = useState(0);
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const send = async () => {
    if (busy || !phone) return;
    setBusy(true);
    setSent(null);
    setError(null);
    try {
      const answer = await sendInvite(api, { type, refId, phone });
      setSent(inviteSentText(answer?.channel));
      setPhone('');
      setField((n) => n + 1);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Sheet title={`Invite a friend — ${title}`} onClose={onClose}>
      <div className="consumer-invite">
        <p className="tw-small">
          On Tawindo already? They get a notification. If not, we send a WhatsApp invite — and text
          them if they&apos;re not on WhatsApp. Either way it carries the details, your name and
          your referral code, so you both earn rewards when they join.
        </p>
        <p className="consumer-caption">Their phone number</p>
        <PhoneInput key={field} value={phone} onChange={setPhone} aria-label="Their phone number" />
        <Button busy={busy} busyText="Inviting…" disabled={!phone} onClick={() => void send()}>
          ↗ Send invite
        </Button>
        {sent ? <p className="consumer-sent">{sent}</p> : null}
        {error ? (
          <p className="consumer-error" role="alert">
            {error}
          </p>
        ) : null}
      </div>
    </Sheet>
  );
}
