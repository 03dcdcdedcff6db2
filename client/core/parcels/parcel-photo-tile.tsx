import { useId, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { pictureErrorText, shrinkPicture } from '../identity/picture-shrink';
import { Icon } from '../widgets/icon';
import { progressPercent } from '../widgets/spinner';

const UPLOAD_FAILED = 'Could not upload the photo — check your connection and try again.';

/** The parcel's photo: taken with the rear camera, shrunk, uploaded, its address kept. */
export function ParcelPhotoTile({
  url,
  onChange,
  caption = 'A photo helps the agent identify your parcel.',
}: {
  url: string | null;
  onChange: (url: string | null) => void;
  /** The line under the tile. */
  caption?: string;
}) {
  const api = useApiClient();
  const inputId = useId();
  const [progress, setProgress] = useState<number | null | undefined>(undefined);
  const [error, setError] = useState('');
  const uploading = progress !== undefined;

  async function take(file: File | undefined) {
    if (!file) return;
    setError('');
    // "…" until the first progress report.
    setProgress(null);
    try {
      const ready = await shrinkPicture(file);
      const answer = await api.upload<{ url: string }>(
        '/media',
        ready,
        {},
        {},
        {
          onProgress: (fraction) => setProgress(fraction),
        },
      );
      onChange(answer.url);
    } catch (failure) {
      setError(pictureErrorText(failure, UPLOAD_FAILED));
    } finally {
      setProgress(undefined);
    }
  }

  return (
    <div className="tw-parcel-photo">
      <input
        id={inputId}
        type="file"
        accept="image/*"
        capture="environment"
        className="tw-sr-only"
        aria-label="Photo of the parcel"
        disabled={uploading}
        onChange={(e) => {
          void take(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      {uploading ? (
        <span className="tw-parcel-photo-face" aria-busy="true">
          {progress === null ? '…' : `${progressPercent(progress)}%`}
        </span>
      ) : url ? (
        <span className="tw-parcel-photo-face">
          <img src={api.resolveMediaUrl(url)} alt="Photo of the parcel" />
          <button
            type="button"
            className="tw-parcel-photo-remove"
            aria-label="Remove the photo"
            onClick={() => onChange(null)}
          >
            ×
          </button>
        </span>
      ) : (
        <label htmlFor={inputId} className="tw-parcel-photo-face tw-parcel-photo-empty">
          <Icon name="camera" decorative />
        </label>
      )}
      <p className="tw-parcel-note">{caption}</p>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
