import { saveFile, showMessage } from '../payments/file-saving';
import type { MediaItem } from './media-types';

const EXTENSIONS: Record<string, string> = {
  'image/jpeg': 'jpg',
  'image/png': 'png',
  'image/webp': 'webp',
  'image/gif': 'gif',
  'image/svg+xml': 'svg',
  'video/mp4': 'mp4',
  'video/webm': 'webm',
};

/**
 * The file name of a saved picture: the address's own file name when it has one, else the
 * item's name with the ending of its type ("Karen Garden Cottage 2.jpg").
 */
export function mediaFileName(url: string, name: string, type: string): string {
  let last: string;
  try {
    last = decodeURIComponent(new URL(url, 'http://x/').pathname.split('/').pop() ?? '');
  } catch {
    last = '';
  }
  if (!url.startsWith('data:') && /^[^.]+\.[a-z0-9]{2,5}$/i.test(last)) return last;
  const ending = EXTENSIONS[type.split(';')[0]!.trim().toLowerCase()] ?? 'jpg';
  return `${name.trim() || 'picture'}.${ending}`;
}

/**
 * The media viewer's Save for a gallery: fetches the shown picture or clip and saves it through
 * the host's save dialog. A failure is told in a message box, since the viewer shows none.
 */
export function saveMediaAs(name: string): (item: MediaItem) => Promise<boolean> {
  return async (item) => {
    try {
      const response = await fetch(item.url);
      if (!response.ok) throw new Error(`status ${response.status}`);
      const bytes = await response.blob();
      return await saveFile(bytes, mediaFileName(item.url, name, bytes.type));
    } catch {
      await showMessage('Could not save the picture. Please try again.');
      return false;
    }
  };
}
