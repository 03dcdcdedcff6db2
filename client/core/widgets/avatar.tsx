import { useState } from 'react';
import { useApiClient } from '../api/api-context';
import '../../assets/widgets.css';

export interface AvatarProps {
  /** A picture address as the platform sends it (absolute, or a path under the API). */
  src?: string | null;
  name?: string | null;
  size?: 'small' | 'medium' | 'large';
}

/** The letter an avatar without a picture shows. */
export function avatarInitial(name: string | null | undefined): string {
  const first = name?.trim().charAt(0);
  return first ? first.toLocaleUpperCase() : '👤';
}

/** A round picture of a person or outlet; the first letter of the name when there is none. */
export function Avatar({ src, name, size = 'medium' }: AvatarProps) {
  const api = useApiClient();
  const url = api.resolveMediaUrl(src ?? undefined);
  const [failedUrl, setFailedUrl] = useState<string | undefined>();
  const showPicture = url !== undefined && url !== failedUrl;
  return (
    <span className={`tw-avatar tw-avatar-${size}`}>
      {showPicture ? (
        <img src={url} alt={name ?? ''} onError={() => setFailedUrl(url)} />
      ) : (
        <span aria-label={name ?? undefined} role={name ? 'img' : undefined}>
          {avatarInitial(name)}
        </span>
      )}
    </span>
  );
}
