import { useState } from 'react';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { Icon } from '../widgets/icon';
import { pictureErrorText, PictureError, shrinkPicture } from './picture-shrink';
import './identity.css';

export interface PhotoUploadResult {
  urls: string[];
  /** What the view shows when any file failed; empty when all went up. */
  error: string;
}

/**
 * Shrinks and uploads `files` to /media one after the other; one failure does not stop the
 * others. Progress is the overall fraction over all files.
 */
export async function uploadPhotos(
  api: ApiClient,
  files: readonly File[],
  onProgress: (fraction: number) => void,
  shrink: (file: File) => Promise<File> = (file) => shrinkPicture(file),
): Promise<PhotoUploadResult> {
  const urls: string[] = [];
  const failed: string[] = [];
  let shrinkFailure: unknown = null;
  for (const [index, file] of files.entries()) {
    onProgress(index / files.length);
    try {
      const ready = await shrink(file);
      const answer = await api.upload<{ url: string }>(
        '/media',
        ready,
        {},
        {},
        {
          onProgress: (own) => onProgress((index + own) / files.length),
        },
      );
      urls.push(answer.url);
    } catch (failure) {
      if (failure instanceof PictureError && shrinkFailure === null) shrinkFailure = failure;
      failed.push(file.name);
    }
  }
  let error = '';
  if (shrinkFailure) error = pictureErrorText(shrinkFailure, '');
  else if (failed.length > 0) {
    error = `Could not upload ${failed.join(', ')} — check your connection and try again.`;
  }
  return { urls, error };
}

/**
 * Usage: `<PhotoListUploader photos={urls} onChange={setUrls} />` in a product form; the first
 * address is the main photo.
 */
export function PhotoListUploader({
  photos,
  onChange,
  maximum = 8,
  label = 'Photos (shown to buyers)',
}: {
  photos: readonly string[];
  onChange: (photos: string[]) => void;
  maximum?: number;
  label?: string;
}) {
  const api = useApiClient();
  const [progress, setProgress] = useState<number | null>(null);
  const [known, setKnown] = useState(false);
  const [error, setError] = useState('');
  const uploading = progress !== null;

  async function add(list: FileList | null) {
    const chosen = Array.from(list ?? []).slice(0, Math.max(0, maximum - photos.length));
    if (chosen.length === 0) return;
    setError('');
    setKnown(false);
    setProgress(0);
    try {
      const result = await uploadPhotos(api, chosen, (fraction) => {
        setProgress(fraction);
        if (fraction > 0) setKnown(true);
      });
      if (result.urls.length > 0) onChange([...photos, ...result.urls]);
      setError(result.error);
    } finally {
      setProgress(null);
    }
  }

  const addText = uploading
    ? known
      ? `Uploading ${Math.round((progress ?? 0) * 100)}%`
      : 'Uploading…'
    : photos.length === 0
      ? 'Add photos'
      : 'Add more';

  return (
    <div className="tw-photo-list">
      <div className="tw-field-label">
        {label}
        {photos.length > 0 ? ` · ${photos.length}/${maximum}` : ''}
      </div>
      <ul className="tw-photo-grid">
        {photos.map((url, index) => (
          <li key={`${url}-${index}`} className="tw-photo">
            <img src={api.resolveMediaUrl(url)} alt={`Photo ${index + 1}`} />
            {index === 0 ? (
              <span className="tw-photo-main">Main</span>
            ) : (
              <button
                type="button"
                className="tw-photo-make-main"
                onClick={() => onChange([url, ...photos.filter((_, i) => i !== index)])}
              >
                Make main
              </button>
            )}
            <button
              type="button"
              className="tw-photo-remove"
              aria-label="Remove photo"
              onClick={() => onChange(photos.filter((_, i) => i !== index))}
            >
              ×
            </button>
          </li>
        ))}
        {photos.length < maximum ? (
          <li>
            <label className="tw-photo-add" aria-disabled={uploading || undefined}>
              <input
                type="file"
                accept="image/*"
                multiple
                disabled={uploading}
                className="tw-sr-only"
                onChange={(e) => {
                  const files = e.target.files;
                  void add(files);
                  e.target.value = '';
                }}
              />
              <Icon name="camera" decorative />
              <span>{addText}</span>
            </label>
          </li>
        ) : null}
      </ul>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
      <p className="tw-note">
        The first photo is the one buyers see everywhere; the rest they scroll through on the
        product page.
      </p>
    </div>
  );
}
