import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { MediaViewer } from '../../core/media/media-viewer';
import { saveFile, saveForPlayback } from '../../core/payments/file-saving';
import { Button } from '../../core/widgets/button';
import { useCart } from '../cart/cart-context';
import { lineFromProductCard } from '../cart/cart-rules';
import { useConsumerNavigationIfAny } from '../consumer-navigation';
import {
  isBlockedName,
  megabytes,
  safeFileName,
  type ChatPayload,
  type MediaPayload,
} from './chat-rules';
import { openMedia } from './chat-send';
import { SharedItemCard } from './share-into-chats';

/** How a received file is shown: pictures and clips in the viewer, anything else saved. */
export function fileKind(payload: { name: string; mime: string }): 'image' | 'video' | 'file' {
  // A blocked name is never previewed, whatever type the sender claimed.
  if (isBlockedName(payload.name)) return 'file';
  if (/^image\/[\w.+-]+$/i.test(payload.mime)) return 'image';
  if (/^video\/[\w.+-]+$/i.test(payload.mime)) return 'video';
  return 'file';
}

/** The content of an opened message (direct or group). */
export function PayloadView({
  payload,
  cryptoKey,
  mine,
}: {
  payload: ChatPayload;
  cryptoKey: CryptoKey | null;
  mine: boolean;
}) {
  if (payload.t === 'text') return <span className="chat-text">{payload.text}</span>;
  if (payload.t === 'media') return <MediaFile payload={payload} cryptoKey={cryptoKey} />;
  return <SharedItem payload={payload} mine={mine} />;
}

function SharedItem({
  payload,
  mine,
}: {
  payload: Exclude<ChatPayload, { t: 'text' } | { t: 'media' }>;
  mine: boolean;
}) {
  const cart = useCart();
  const nav = useConsumerNavigationIfAny();
  const [added, setAdded] = useState(false);
  const { t: _kind, ...item } = payload;
  const view = !nav
    ? null
    : payload.t === 'product'
      ? {
          label: 'View',
          // The outlet's page, searching the product, where its live price shows.
          open: () => nav.openShop(payload.kioskId || null, payload.name),
        }
      : {
          label: payload.kind === 'stay' ? 'View stay' : 'View experience',
          open: () => nav.openTarget({ kind: payload.kind, id: payload.itemId }),
        };
  return (
    <div>
      <SharedItemCard item={item} />
      {view ? (
        <Button variant="ghost" className="chat-send-small" onClick={view.open}>
          {view.label}
        </Button>
      ) : null}
      {payload.t === 'product' && !mine ? (
        <Button
          variant="ghost"
          className="chat-send-small"
          disabled={added}
          onClick={() => {
            // The peer's price and outlet are only what they saw; checkout prices the line.
            cart.add(
              lineFromProductCard({
                productId: payload.productId,
                name: payload.name,
                price: payload.price,
                imageUrl: payload.imageUrl ?? null,
                kioskId: payload.kioskId,
                kioskName: payload.kioskName,
                outletCategory: payload.outletCategory ?? null,
              }),
            );
            setAdded(true);
          }}
        >
          {added ? 'Added' : 'Add to cart'}
        </Button>
      ) : null}
    </div>
  );
}

/**
 * A sealed file. Pictures and clips are decrypted into an in-memory address when tapped and
 * shown in the viewer; the address is released when the message leaves the screen.
 */
function MediaFile({ payload, cryptoKey }: { payload: MediaPayload; cryptoKey: CryptoKey | null }) {
  const api = useApiClient();
  const kind = fileKind(payload);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState('');
  const [shown, setShown] = useState<{ url: string; blob: Blob } | null>(null);
  const [viewing, setViewing] = useState(false);
  const url = useRef<string | null>(null);

  useEffect(
    () => () => {
      if (url.current) URL.revokeObjectURL(url.current);
      url.current = null;
    },
    [],
  );

  const decrypt = async (): Promise<Blob | null> => {
    if (!cryptoKey) return null;
    const bytes = await openMedia(api, cryptoKey, payload);
    if (!bytes) {
      setNote('This file could not be opened.');
      return null;
    }
    return new Blob([bytes], { type: kind === 'file' ? 'application/octet-stream' : payload.mime });
  };

  const open = async () => {
    if (shown) return setViewing(true);
    // Whatever the sender's client allowed, executables are never saved from a chat.
    if (isBlockedName(payload.name)) return setNote('Executable files are not allowed.');
    setBusy(true);
    setNote('');
    try {
      const blob = await decrypt();
      if (!blob) return;
      if (kind === 'file') {
        await saveFile(blob, safeFileName(payload.name));
        return;
      }
      const address =
        kind === 'video'
          ? (await saveForPlayback(blob, safeFileName(payload.name))).url
          : URL.createObjectURL(blob);
      if (url.current) URL.revokeObjectURL(url.current);
      url.current = address;
      setShown({ url: address, blob });
      setViewing(true);
    } catch (failure) {
      setNote(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  const hint = busy
    ? kind === 'video'
      ? 'downloading…'
      : 'decrypting…'
    : kind === 'image'
      ? 'tap to view'
      : kind === 'video'
        ? shown
          ? 'tap to play'
          : 'tap to download & watch'
        : 'tap to download';

  return (
    <>
      {kind === 'image' && shown ? (
        <button type="button" className="chat-picture" onClick={() => setViewing(true)}>
          <img src={shown.url} alt={payload.name} />
          <span className="chat-muted">tap to zoom</span>
        </button>
      ) : (
        <button type="button" className="chat-file" onClick={() => void open()} disabled={busy}>
          📎 {payload.name}
          <span className="chat-muted">
            {' '}
            {megabytes(payload.size)} MB · {hint}
          </span>
        </button>
      )}
      {note ? <span className="form-error"> {note}</span> : null}
      {viewing && shown ? (
        <MediaViewer
          items={[{ url: shown.url, kind: kind === 'video' ? 'video' : 'image' }]}
          alt={payload.name}
          onClose={() => setViewing(false)}
          onSave={
            kind === 'image' ? () => saveFile(shown.blob, safeFileName(payload.name)) : undefined
          }
        />
      ) : null}
    </>
  );
}
