import { useRef, useState, type ReactNode } from 'react';
import type { MediaItem } from './media-types';
import { MediaViewer, type MediaViewerProps } from './media-viewer';
import { indexAtScroll } from './zoom-rules';
import './media.css';

export interface PictureGalleryProps {
  items: readonly MediaItem[];
  /** What the pictures show (the product's or room's name). */
  alt: string;
  /** "strip": small thumbnails in a row (room pictures); else one picture at a time. */
  look?: 'slides' | 'strip';
  /** Shown when there is nothing to show. */
  empty?: ReactNode;
  onSave?: MediaViewerProps['onSave'];
}

/**
 * Pictures side by side with snap scrolling; a tap opens the media viewer on that picture.
 * The counter and dots follow the scroll position.
 */
export function PictureGallery({
  items,
  alt,
  look = 'slides',
  empty,
  onSave,
}: PictureGalleryProps) {
  const [index, setIndex] = useState(0);
  const [open, setOpen] = useState<number | null>(null);
  const track = useRef<HTMLDivElement>(null);
  const n = items.length;
  if (n === 0) return <>{empty ?? null}</>;

  const goTo = (i: number) => {
    setIndex(i);
    const element = track.current;
    if (element) element.scrollTo?.({ left: i * element.clientWidth, behavior: 'smooth' });
  };
  const viewer =
    open !== null ? (
      <MediaViewer
        items={items}
        start={open}
        alt={alt}
        onClose={() => setOpen(null)}
        onSave={onSave}
      />
    ) : null;

  const tile = (item: MediaItem, i: number) => (
    <button
      key={item.url}
      type="button"
      className="tw-gallery-item"
      aria-label={`${alt}, picture ${i + 1} of ${n} — tap to enlarge`}
      onClick={() => setOpen(i)}
    >
      {item.kind === 'video' ? (
        <video src={item.url} muted preload="metadata" />
      ) : (
        <img src={item.url} alt="" loading="lazy" />
      )}
    </button>
  );

  if (look === 'strip') {
    return (
      <div className="tw-gallery-strip">
        {items.map(tile)}
        {viewer}
      </div>
    );
  }

  return (
    <div className="tw-gallery">
      <div
        ref={track}
        className="tw-gallery-track"
        onScroll={(event) => {
          const element = event.currentTarget;
          setIndex(indexAtScroll(element.scrollLeft, element.clientWidth, n));
        }}
      >
        {items.map(tile)}
      </div>
      {n > 1 ? (
        <div className="tw-gallery-foot">
          <span className="tw-gallery-count">
            {index + 1} / {n}
          </span>
          <span className="tw-gallery-dots">
            {items.map((item, i) => (
              <button
                key={item.url}
                type="button"
                className={i === index ? 'tw-gallery-dot is-current' : 'tw-gallery-dot'}
                aria-label={`Go to picture ${i + 1}`}
                aria-current={i === index || undefined}
                onClick={() => goTo(i)}
              />
            ))}
          </span>
        </div>
      ) : null}
      {viewer}
    </div>
  );
}
