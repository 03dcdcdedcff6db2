/** One picture or clip shown by the gallery and the media viewer. */
export interface MediaItem {
  /** A resolved address the web view can load. */
  url: string;
  kind?: 'image' | 'video';
}

const VIDEO_FILE = /\.(mp4|webm|mov|m4v|ogv)(\?|#|$)/i;

/** Items from addresses: a clip is known by its kind or its file ending; empty or repeated addresses drop out. */
export function mediaItems(urls: ReadonlyArray<string | null | undefined>): MediaItem[] {
  const seen = new Set<string>();
  const items: MediaItem[] = [];
  for (const url of urls) {
    const value = typeof url === 'string' ? url.trim() : '';
    if (!value || seen.has(value)) continue;
    seen.add(value);
    items.push({ url: value, kind: VIDEO_FILE.test(value) ? 'video' : 'image' });
  }
  return items;
}
