import { Icon } from '../widgets/icon';
import type { IdentityState } from './identity-api';
import './identity.css';

export type IdentityLineCase = 'verified' | 'counter' | 'pending' | 'rejected' | 'missing';

/** Which line a feature gated on the identity check shows. */
export function identityLineCase(identity: IdentityState): IdentityLineCase {
  if (identity.status === 'verified') return 'verified';
  if (identity.counterCheckedAt) return 'counter';
  if (identity.status === 'pending') return 'pending';
  if (identity.status === 'rejected') return 'rejected';
  return 'missing';
}

/**
 * Usage: `<IdentityStatusLine identity={identity.data} onOpen={() => openSub('identity')} />`
 * where a feature needs a checked identity; it shows nothing until the state is known.
 */
export function IdentityStatusLine({
  identity,
  onOpen,
}: {
  identity: IdentityState | null | undefined;
  onOpen?: () => void;
}) {
  if (!identity) return null;
  const kind = identityLineCase(identity);
  let content;
  switch (kind) {
    case 'verified':
      content = (
        <>
          <Icon name="check-circle" decorative /> Your identity is verified
          {identity.documentNumberMasked ? ` (${identity.documentNumberMasked})` : ''}
        </>
      );
      break;
    case 'counter':
      content =
        '🪪 Your ID was checked in person at a counter — enough to send and collect parcels. This needs the fuller check too, which is still with us.';
      break;
    case 'pending':
      content =
        '🕓 Your ID is with us for checking — this unlocks as soon as somebody has looked at it.';
      break;
    case 'rejected':
      content = `↩️ Your ID needs another look: ${identity.rejectionReason ?? ''}`;
      break;
    default:
      content =
        '🪪 Verify who you are first — a photo of your ID and a selfie holding it, under Me ▸ My ID.';
  }
  const pressable = (kind === 'rejected' || kind === 'missing') && onOpen;
  if (pressable) {
    return (
      <button
        type="button"
        className={`tw-identity-line tw-identity-line-${kind}`}
        onClick={onOpen}
      >
        {content}
      </button>
    );
  }
  return <p className={`tw-identity-line tw-identity-line-${kind}`}>{content}</p>;
}
