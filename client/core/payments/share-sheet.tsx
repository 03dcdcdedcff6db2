import { Share2 } from 'lucide-react';
import { useEffect, useState, type MouseEvent } from 'react';
import { useApiClient } from '../api/api-context';
import { openOutside } from '../startup/open-outside';
import { Icon } from '../widgets/icon';
import { Sheet } from '../widgets/sheet';
import { copyText } from './copy-text';
import {
  channelAddress,
  COPY_FIRST,
  SHARE_CHANNELS,
  shareMessage,
  type ShareChannel,
  type ShareMessage,
  type ShareTarget,
} from './share-texts';
import './payments.css';

const COPIED_MS = 2000;

// Brand colours and initials stand in for the services' marks.
const MARKS: Record<ShareChannel, { colour: string; text: string }> = {
  whatsapp: { colour: '#25D366', text: 'W' },
  facebook: { colour: '#1877F2', text: 'f' },
  x: { colour: '#000000', text: 'X' },
  telegram: { colour: '#26A5E4', text: 'T' },
  linkedin: { colour: '#0A66C2', text: 'in' },
  email: { colour: '#5B6874', text: '@' },
  instagram: { colour: '#E4405F', text: 'IG' },
  tiktok: { colour: '#111111', text: 'TT' },
  sms: { colour: '#0F7B5F', text: 'SMS' },
};

function systemShare(): ((data: ShareData) => Promise<void>) | null {
  return typeof navigator !== 'undefined' && typeof navigator.share === 'function'
    ? (data) => navigator.share(data)
    : null;
}

/** The share sheet of a target; `ShareButton` opens it. */
export function ShareSheet({ target, onClose }: { target: ShareTarget; onClose: () => void }) {
  const api = useApiClient();
  const message: ShareMessage = shareMessage(target, (path) => api.absoluteUrl(path));
  const [copied, setCopied] = useState(false);
  const [pasteInto, setPasteInto] = useState<string | null>(null);
  const share = systemShare();

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  async function open(channel: ShareChannel, label: string) {
    if (COPY_FIRST.has(channel)) {
      await copyText(message.url);
      setPasteInto(label);
    }
    try {
      openOutside(channelAddress(channel, message));
    } catch {
      // a channel that cannot open does nothing
    }
  }

  return (
    <Sheet title={`Share — ${message.title}`} onClose={onClose}>
      <p className="tw-share-note">
        Anyone you send this to can open it — no Tawindo account needed.
      </p>
      <div className="tw-share-grid">
        {SHARE_CHANNELS.map(({ channel, label }) => (
          <button
            key={channel}
            type="button"
            className="tw-share-channel"
            onClick={() => void open(channel, label)}
          >
            <span
              className="tw-share-mark"
              style={{ background: MARKS[channel].colour }}
              aria-hidden="true"
            >
              {MARKS[channel].text}
            </span>
            {label}
          </button>
        ))}
      </div>
      {pasteInto ? (
        <p role="status">Link copied — paste it into your {pasteInto} caption or bio.</p>
      ) : null}
      {share ? (
        <button
          type="button"
          className="tw-link"
          onClick={() => {
            share({ title: message.title, text: message.text, url: message.url }).catch(() => {});
          }}
        >
          More apps… <Icon name="arrow-up-right" decorative />
        </button>
      ) : null}
      <p className="tw-field-label">Or copy the link</p>
      <div className="tw-share-copy">
        <span className="tw-share-url">{message.url}</span>
        <button
          type="button"
          className="tw-share-button"
          onClick={() => {
            void copyText(message.url).then((ok) => setCopied(ok));
          }}
        >
          {copied ? <Icon name="check" label="Copied" /> : null}
          Copy
        </button>
      </div>
    </Sheet>
  );
}

/**
 * Usage: `<ShareButton target={{ kind: 'deal', name: deal.title, id: deal.id }} compact />`
 * on a card or row; its click does not reach the card.
 */
export function ShareButton({
  target,
  compact = false,
  label = 'Share',
}: {
  target: ShareTarget;
  compact?: boolean;
  /** The button's words where a view names what is shared ("Share this cause"). */
  label?: string;
}) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className="tw-share-button"
        title="Share a link to this"
        aria-label={label}
        onClick={(event: MouseEvent) => {
          event.stopPropagation();
          event.preventDefault();
          setOpen(true);
        }}
      >
        <Share2 className="tw-icon" aria-hidden="true" focusable="false" />
        {compact ? null : label}
      </button>
      {open ? (
        <span onClick={(e) => e.stopPropagation()}>
          <ShareSheet target={target} onClose={() => setOpen(false)} />
        </span>
      ) : null}
    </>
  );
}
