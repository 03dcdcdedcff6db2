import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { useCachedGet, useMutate } from '../../core/api/query';
import { hoursKeys, KIOSK_HOURS_PATH } from '../../core/hours/hours-api';
import type { WeekHours } from '../../core/hours/hours-rules';
import { OpeningHoursEditor } from '../../core/hours/opening-hours-editor';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { saveFile } from '../../core/payments/file-saving';
import { ShareButton } from '../../core/payments/share-sheet';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { saveStorefrontPhotos, STOREFRONT_MARKS, useQrCard, type CounterRecord } from './me-api';
import { qrCardFileName, weekSummary } from './me-rules';

function StorefrontSheet({ onClose }: { onClose: () => void }) {
  const [photos, setPhotos] = useState<string[]>([]);
  const save = useMutate(saveStorefrontPhotos, STOREFRONT_MARKS, { onSuccess: onClose });
  return (
    <Sheet title="New storefront photos (close-up + building)" onClose={onClose}>
      <div className="me-stack">
        <PhotoListUploader
          photos={photos}
          onChange={(next) => setPhotos(next.slice(0, 2))}
          maximum={2}
          label="Close-up first, then the building"
        />
        <FormError message={save.error ? errorMessage(save.error) : ''} />
        <div className="me-actions">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button
            busy={save.isPending}
            busyText="Saving…"
            disabled={photos.length !== 2}
            onClick={() => save.mutate(photos)}
          >
            Save photos
          </Button>
        </div>
      </div>
    </Sheet>
  );
}

function HoursSheet({ onClose }: { onClose: () => void }) {
  return (
    <Sheet title="Opening hours" onClose={onClose}>
      <OpeningHoursEditor
        path={KIOSK_HOURS_PATH}
        cacheKey={hoursKeys.kiosk}
        intro="Which days you trade, and until when."
      />
      <button type="button" className="tw-link" onClick={onClose}>
        Done
      </button>
    </Sheet>
  );
}

/** The outlet's name, code, storefront photos and, for the owner, photos and hours to change. */
export function OutletProfileCard({
  record,
  owner,
}: {
  record: CounterRecord | undefined;
  owner: boolean;
}) {
  const api = useApiClient();
  const hours = useCachedGet<WeekHours>(hoursKeys.kiosk, KIOSK_HOURS_PATH, owner);
  const [photosOpen, setPhotosOpen] = useState(false);
  const [hoursOpen, setHoursOpen] = useState(false);
  const images = record?.images ?? [];
  const summary = weekSummary(hours.data);
  return (
    <Card className="me-card" role="region" aria-label="Outlet profile">
      <h3>{record?.name || 'My outlet'}</h3>
      {record?.outletCategory ? <p className="me-muted">{record.outletCategory}</p> : null}
      {record?.code ? <p>Code {record.code}</p> : null}
      {images.length > 0 ? (
        <div className="me-photos">
          {images.map((url, index) => (
            <img
              key={url}
              src={api.resolveMediaUrl(url)}
              alt={index === 0 ? 'Storefront close-up' : 'Storefront building'}
            />
          ))}
        </div>
      ) : null}
      {owner ? (
        <>
          <Button variant="ghost" icon="camera" onClick={() => setPhotosOpen(true)}>
            {images.length === 0 ? 'Add storefront photos' : 'Update storefront photos'}
          </Button>
          <div className="me-row">
            <div>
              <p className="me-muted">
                Opening hours (customers see these; parcel drop-offs are timed around them)
              </p>
              <p>{hours.data ? summary : '…'}</p>
            </div>
            <button type="button" className="tw-link" onClick={() => setHoursOpen(true)}>
              {summary === 'Not set' ? 'Set hours' : 'Change'}
            </button>
          </div>
        </>
      ) : null}
      {photosOpen ? <StorefrontSheet onClose={() => setPhotosOpen(false)} /> : null}
      {hoursOpen ? <HoursSheet onClose={() => setHoursOpen(false)} /> : null}
    </Card>
  );
}

/** The outlet's code and QR for customers: shown on demand, saved as a printable card, shared. */
export function OutletQrCard() {
  const [shown, setShown] = useState(false);
  const card = useQrCard(shown);
  const [saveError, setSaveError] = useState('');
  const download = async () => {
    if (!card.data) return;
    setSaveError('');
    try {
      const svg = new Blob([card.data.cardSvg], { type: 'image/svg+xml' });
      await saveFile(svg, qrCardFileName(card.data.name, card.data.code));
    } catch {
      setSaveError('The card could not be saved.');
    }
  };
  return (
    <Card className="me-card" role="region" aria-label="Outlet code & QR">
      <div className="me-row">
        <h3>Outlet code &amp; QR</h3>
        <button type="button" className="tw-link" onClick={() => setShown(!shown)}>
          {shown ? 'Hide' : 'Show'}
        </button>
      </div>
      <p className="me-muted">
        Customers scan this to shop and redeem points at your outlet — print it for your counter, or
        share the link with anybody on their phone.
      </p>
      {shown ? (
        card.data ? (
          <div className="me-qr">
            <img src={card.data.qrDataUrl} alt={`QR code of ${card.data.name}`} />
            <strong>{card.data.code}</strong>
            <Button icon="download" onClick={() => void download()}>
              Download printable card
            </Button>
            <FormError message={saveError} />
            <ShareButton target={{ kind: 'outlet', id: card.data.id, name: card.data.name }} />
          </div>
        ) : card.error ? (
          <FormError message={errorMessage(card.error)} />
        ) : (
          <Spinner label="Loading" />
        )
      ) : null}
    </Card>
  );
}
