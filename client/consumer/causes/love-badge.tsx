import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCachedGet } from '../../core/api/query';
import { PUBLIC_WEB_ORIGIN } from '../../core/config';
import { formatMoney, toAmount } from '../../core/formats/money';
import { copyText } from '../../core/payments/copy-text';
import { shareFile } from '../../core/payments/file-saving';
import { Button } from '../../core/widgets/button';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { isPictureAddress } from '../bookings/booking-rules';
import { causeKeys } from './cause-sheet';
import {
  causesCountText,
  loveBadge,
  loveCaption,
  nextLevel,
  type SupportedCause,
} from './cause-rules';

const FONT = 'Inter, system-ui, sans-serif';

/** Cuts text with "…" until it fits the width. */
function fitText(ctx: CanvasRenderingContext2D, text: string, width: number): string {
  if (ctx.measureText(text).width <= width) return text;
  let cut = text;
  while (cut.length > 0 && ctx.measureText(`${cut}…`).width > width) cut = cut.slice(0, -1);
  return `${cut}…`;
}

/** The 1080 × 1350 share card of the love badge, as a PNG. */
export async function drawLoveCard(
  causes: ReadonlyArray<{ name: string }>,
  webAddress: string,
): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = 1080;
  canvas.height = 1350;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas');
  const n = causes.length;
  ctx.fillStyle = '#0f172a';
  ctx.fillRect(0, 0, 1080, 1350);
  const glow = ctx.createRadialGradient(540, 400, 60, 540, 400, 460);
  glow.addColorStop(0, 'rgba(244,63,94,0.28)');
  glow.addColorStop(1, 'rgba(244,63,94,0)');
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, 1080, 1350);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';

  // The wordmark: its second half in red.
  ctx.font = `bold 64px ${FONT}`;
  const [a, b] = ['Tawi', 'ndo'];
  const wa = ctx.measureText(a).width;
  const wb = ctx.measureText(b).width;
  ctx.textAlign = 'left';
  ctx.fillStyle = '#f8fafc';
  ctx.fillText(a, 540 - (wa + wb) / 2, 120);
  ctx.fillStyle = '#ef4444';
  ctx.fillText(b, 540 - (wa + wb) / 2 + wa, 120);
  ctx.textAlign = 'center';

  ctx.font = `34px ${FONT}`;
  ctx.fillStyle = '#94a3b8';
  ctx.fillText('MY LOVE BADGE', 540, 190);

  const badge = loveBadge(n);
  let size = 190;
  for (; size > 70; size -= 10) {
    ctx.font = `${size}px ${FONT}`;
    if (ctx.measureText(badge).width <= 920) break;
  }
  ctx.font = `${size}px ${FONT}`;
  ctx.fillText(badge, 540, 410);

  ctx.font = `bold 76px ${FONT}`;
  ctx.fillStyle = '#ffffff';
  ctx.fillText(causesCountText(n), 540, 590);

  ctx.font = `44px ${FONT}`;
  ctx.fillStyle = '#e2e8f0';
  causes.slice(0, 6).forEach((c, i) => {
    ctx.fillText(fitText(ctx, `💚 ${c.name}`, 880), 540, 700 + i * 76);
  });
  if (n > 6) ctx.fillText(`…and ${n - 6} more`, 540, 700 + 6 * 76);

  ctx.font = `40px ${FONT}`;
  ctx.fillStyle = '#fda4af';
  ctx.fillText('I support these causes with Tawindo', 540, 1200);
  ctx.font = `bold 42px ${FONT}`;
  ctx.fillStyle = '#34d399';
  ctx.fillText(`${webAddress} — donate with me 💚`, 540, 1266);

  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no image'))), 'image/png'),
  );
}

/** The love badge with the causes behind it, shared as a card. */
export function LoveBadgeSheet({
  onClose,
  onBrowse,
}: {
  onClose: () => void;
  onBrowse: () => void;
}) {
  const api = useApiClient();
  const supported = useCachedGet<SupportedCause[]>(
    causeKeys.supported,
    '/consumer/supported-causes',
  );
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState('');
  const causes = Array.isArray(supported.data) ? supported.data : [];
  const n = causes.length;
  const next = nextLevel(n);
  const webAddress = PUBLIC_WEB_ORIGIN;

  async function share() {
    setBusy(true);
    setNote('');
    try {
      const caption = loveCaption(
        causes,
        (id) => api.absoluteUrl(`/public/causes/${encodeURIComponent(id)}/page`),
        webAddress,
      );
      let card: Blob;
      try {
        card = await drawLoveCard(causes, webAddress);
      } catch {
        setNote('Could not build the share card. Please try again.');
        return;
      }
      const shared = await shareFile(
        card,
        'tawindo-love-badge.png',
        'My Tawindo love badge',
        caption,
      );
      if (!shared) {
        setNote(
          (await copyText(caption))
            ? 'Card downloaded and caption copied — paste it when you post 📋'
            : 'Card downloaded — add your own caption when you post.',
        );
      }
    } catch {
      setNote('Could not build the share card. Please try again.');
    } finally {
      setBusy(false);
    }
  }

  return (
    <Sheet title="My love badge" onClose={onClose}>
      {supported.isPending ? (
        <Spinner />
      ) : n === 0 ? (
        <>
          <p>
            No causes supported yet — your first donation earns your first{' '}
            <Icon name="heart" decorative />.
          </p>
          <Button onClick={onBrowse}>Browse causes</Button>
        </>
      ) : (
        <>
          <p className="love-badge" aria-label="Love badge">
            {loveBadge(n)}
          </p>
          <p>
            <strong>{causesCountText(n)}</strong>
          </p>
          {next ? (
            <p className="tw-small">
              {next.icon} unlocks at {next.level} causes
            </p>
          ) : null}
          <ul className="booking-rows">
            {causes.map((c) => (
              <li key={c.id} className="booking-row cause-donation">
                <span aria-hidden="true">
                  {isPictureAddress(c.image) ? (
                    <Icon name="cause" decorative />
                  ) : (
                    (c.image ?? <Icon name="cause" decorative />)
                  )}
                </span>
                <span>
                  <strong>{c.name}</strong>
                  {c.firstSupportedAt ? (
                    <span className="tw-small">
                      {' '}
                      since {new Date(c.firstSupportedAt).toLocaleDateString('en-KE')}
                    </span>
                  ) : null}
                </span>
                <strong>{formatMoney(toAmount(c.myTotal))}</strong>
              </li>
            ))}
          </ul>
          {note ? <p role="status">{note}</p> : null}
          <Button busy={busy} busyText="Preparing card…" onClick={() => void share()}>
            ↗ Share to social media
          </Button>
          <Button variant="ghost" onClick={onBrowse}>
            Browse more causes
          </Button>
        </>
      )}
    </Sheet>
  );
}
