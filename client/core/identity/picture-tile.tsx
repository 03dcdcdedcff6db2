import { useEffect, useId, useState } from 'react';
import { Icon, type IconName } from '../widgets/icon';
import { IDENTITY_LONGEST_SIDE, pictureErrorText, shrinkPicture } from './picture-shrink';

const UNUSABLE = 'That picture could not be used — take it again';

/** One picture of the identity form: take or choose it, see it, take it again. */
export function PictureTile({
  label,
  icon,
  hint,
  capture,
  picture,
  onPicture,
}: {
  label: string;
  icon: IconName;
  hint: string;
  capture: 'environment' | 'user';
  picture: File | null;
  onPicture: (file: File | null) => void;
}) {
  const inputId = useId();
  const [preparing, setPreparing] = useState(false);
  const [error, setError] = useState('');
  const [preview, setPreview] = useState<string | null>(null);

  useEffect(() => {
    if (!picture) {
      setPreview(null);
      return;
    }
    const url = URL.createObjectURL(picture);
    setPreview(url);
    return () => URL.revokeObjectURL(url);
  }, [picture]);

  async function take(file: File | undefined) {
    if (!file) return;
    setError('');
    setPreparing(true);
    try {
      onPicture(await shrinkPicture(file, IDENTITY_LONGEST_SIDE));
    } catch (failure) {
      onPicture(null);
      setError(pictureErrorText(failure, UNUSABLE));
    } finally {
      setPreparing(false);
    }
  }

  const input = (
    <input
      id={inputId}
      type="file"
      accept="image/*"
      capture={capture}
      className="tw-sr-only"
      aria-label={label}
      onChange={(e) => {
        void take(e.target.files?.[0]);
        e.target.value = '';
      }}
    />
  );

  return (
    <div className="tw-picture-tile">
      {input}
      {preparing ? (
        <span className="tw-picture-tile-face" aria-busy="true">
          …
        </span>
      ) : picture && preview ? (
        <>
          <img className="tw-picture-tile-face" src={preview} alt={label} />
          <label htmlFor={inputId} className="tw-link">
            Take {label.toLowerCase()} again
          </label>
        </>
      ) : (
        <label htmlFor={inputId} className="tw-picture-tile-face tw-picture-tile-empty">
          <Icon name={icon} decorative />
          <strong>{label}</strong>
          <small>{hint}</small>
        </label>
      )}
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
