import { useRef, useState, type ReactNode } from 'react';
import type { ApiClient } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { pictureErrorText, shrinkPicture } from '../core/identity/picture-shrink';

/** Prepares one picture and uploads it to /media; throws the text the view shows. */
export async function uploadPicture(
  api: ApiClient,
  file: File,
  fallback: string,
  onProgress: (fraction: number) => void,
): Promise<string> {
  try {
    const ready = await shrinkPicture(file);
    const answer = await api.upload<{ url: string }>('/media', ready, {}, {}, { onProgress });
    return answer.url;
  } catch (error) {
    throw new Error(pictureErrorText(error, errorMessage(error, fallback)), { cause: error });
  }
}

/**
 * A button that opens the camera (or the file chooser) for one picture and uploads it at once;
 * `children` is drawn with the upload's progress (null while idle).
 */
export function CameraButton({
  fallback,
  onUploaded,
  onError,
  children,
  className,
  label,
}: {
  fallback: string;
  onUploaded: (url: string) => void;
  onError: (message: string) => void;
  children: (progress: number | null) => ReactNode;
  className?: string;
  label?: string;
}) {
  const api = useApiClient();
  const input = useRef<HTMLInputElement>(null);
  const [progress, setProgress] = useState<number | null>(null);

  async function chosen(files: FileList | null) {
    const file = files?.[0];
    if (input.current) input.current.value = '';
    if (!file) return;
    onError('');
    setProgress(0);
    try {
      onUploaded(await uploadPicture(api, file, fallback, setProgress));
    } catch (error) {
      onError(error instanceof Error ? error.message : fallback);
    } finally {
      setProgress(null);
    }
  }

  return (
    <>
      <button
        type="button"
        className={className}
        aria-label={label}
        disabled={progress !== null}
        onClick={() => input.current?.click()}
      >
        {children(progress)}
      </button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        capture="environment"
        hidden
        data-testid={label ? `${label} file` : undefined}
        onChange={(event) => void chosen(event.target.files)}
      />
    </>
  );
}
