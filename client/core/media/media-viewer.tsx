import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { useBackAction } from '../startup/back-actions';
import { Icon } from '../widgets/icon';
import { isTopModalLayer, openModalLayer } from '../widgets/modal-layers';
import type { MediaItem } from './media-types';
import {
  clampPan,
  DOUBLE_TAP_MS,
  NO_ZOOM,
  pinchScale,
  scaleLabel,
  toggledScale,
  wheelScale,
  type Zoom,
} from './zoom-rules';
import './media.css';

export interface MediaViewerProps {
  items: readonly MediaItem[];
  /** The item shown first. */
  start?: number;
  /** What the pictures show; the viewer is named "{alt} — {i} of {n}". */
  alt: string;
  onClose: () => void;
  /** Offered only when the opener can save the item shown. */
  onSave?: (item: MediaItem) => Promise<unknown>;
}

/** Pictures and clips full screen; pictures zoom between 1× and 6× and pan while zoomed. */
export function MediaViewer(props: MediaViewerProps) {
  return createPortal(<OpenViewer {...props} />, document.body);
}

function OpenViewer({ items, start = 0, alt, onClose, onSave }: MediaViewerProps) {
  const [index, setIndex] = useState(() => Math.min(Math.max(0, start), items.length - 1));
  const [saving, setSaving] = useState(false);
  const layer = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useBackAction(onClose);

  useLayoutEffect(() => {
    const element = layer.current;
    if (!element) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const closeLayer = openModalLayer(element);
    element.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isTopModalLayer(element)) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        closeRef.current();
      } else if (event.key === 'ArrowRight') {
        setIndex((i) => Math.min(items.length - 1, i + 1));
      } else if (event.key === 'ArrowLeft') {
        setIndex((i) => Math.max(0, i - 1));
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      closeLayer();
      if (opener?.isConnected) opener.focus();
    };
  }, [items.length]);

  const item = items[index];
  if (!item) return null;
  const several = items.length > 1;
  const save = onSave
    ? () => {
        setSaving(true);
        onSave(item)
          .catch(() => undefined)
          .finally(() => setSaving(false));
      }
    : null;

  return (
    <div
      ref={layer}
      className="tw-media-viewer"
      role="dialog"
      aria-modal="true"
      aria-label={`${alt} — ${index + 1} of ${items.length}`}
      tabIndex={-1}
    >
      <div className="tw-media-bar">
        {several ? (
          <span className="tw-media-count">
            {index + 1} / {items.length}
          </span>
        ) : (
          <span />
        )}
        <div className="tw-media-actions">
          {save ? (
            <button type="button" className="tw-media-button" disabled={saving} onClick={save}>
              {saving ? 'Saving…' : '⤓ Save'}
            </button>
          ) : null}
          <button type="button" className="tw-media-button" aria-label="Close" onClick={onClose}>
            <Icon name="close" decorative />
          </button>
        </div>
      </div>
      {item.kind === 'video' ? (
        <div className="tw-media-stage">
          <video key={item.url} src={item.url} controls className="tw-media-video" />
        </div>
      ) : (
        // A new picture starts at 1×.
        <ZoomablePicture key={`${index}:${item.url}`} url={item.url} alt={alt} />
      )}
      {several ? (
        <>
          <button
            type="button"
            className="tw-media-step is-previous"
            aria-label="Previous"
            disabled={index === 0}
            onClick={() => setIndex((i) => Math.max(0, i - 1))}
          >
            <Icon name="arrow-left" decorative />
          </button>
          <button
            type="button"
            className="tw-media-step is-next"
            aria-label="Next"
            disabled={index === items.length - 1}
            onClick={() => setIndex((i) => Math.min(items.length - 1, i + 1))}
          >
            <Icon name="arrow-right" decorative />
          </button>
        </>
      ) : null}
    </div>
  );
}

interface Gesture {
  pointers: Map<number, { x: number; y: number }>;
  pinch: { distance: number; scale: number } | null;
  lastTap: number;
}

function distanceOf(pointers: Map<number, { x: number; y: number }>): number {
  const [a, b] = [...pointers.values()];
  if (!a || !b) return 0;
  return Math.hypot(a.x - b.x, a.y - b.y);
}

function ZoomablePicture({ url, alt }: { url: string; alt: string }) {
  const [zoom, setZoom] = useState<Zoom>(NO_ZOOM);
  const frame = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture>({ pointers: new Map(), pinch: null, lastTap: 0 });

  const frameSize = () => ({
    width: frame.current?.clientWidth ?? 0,
    height: frame.current?.clientHeight ?? 0,
  });
  const apply = (next: (z: Zoom) => Zoom) => setZoom((z) => clampPan(next(z), frameSize()));

  // React listens to the wheel passively; the page must not scroll under a zooming picture.
  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const deltaY = event.deltaY;
      setZoom((z) =>
        clampPan(
          { ...z, scale: wheelScale(z.scale, deltaY) },
          { width: element.clientWidth, height: element.clientHeight },
        ),
      );
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    g.pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (g.pointers.size === 2) g.pinch = { distance: distanceOf(g.pointers), scale: zoom.scale };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    const last = g.pointers.get(event.pointerId);
    if (!last) return;
    const point = { x: event.clientX, y: event.clientY };
    g.pointers.set(event.pointerId, point);
    if (g.pinch && g.pointers.size >= 2) {
      const { distance, scale } = g.pinch;
      const now = distanceOf(g.pointers);
      apply((z) => ({ ...z, scale: pinchScale(scale, distance, now) }));
    } else if (g.pointers.size === 1) {
      const dx = point.x - last.x;
      const dy = point.y - last.y;
      apply((z) => ({ ...z, x: z.x + dx, y: z.y + dy }));
    }
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    g.pointers.delete(event.pointerId);
    if (g.pointers.size < 2) g.pinch = null;
    // A mouse's double click arrives as its own event; taps of a finger or pen are counted here.
    if (event.pointerType === 'mouse' || event.type !== 'pointerup') return;
    const now = event.timeStamp;
    if (now - g.lastTap <= DOUBLE_TAP_MS) {
      g.lastTap = 0;
      apply((z) => ({ ...z, scale: toggledScale(z.scale) }));
    } else {
      g.lastTap = now;
    }
  };

  const zoomed = zoom.scale > 1;
  return (
    <>
      <div
        ref={frame}
        className={zoomed ? 'tw-media-stage is-zoomed' : 'tw-media-stage'}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onDoubleClick={() => apply((z) => ({ ...z, scale: toggledScale(z.scale) }))}
        data-scale={zoom.scale.toFixed(2)}
      >
        <img
          src={url}
          alt={alt}
          draggable={false}
          className="tw-media-picture"
          style={{ transform: `translate(${zoom.x}px, ${zoom.y}px) scale(${zoom.scale})` }}
        />
      </div>
      <div className="tw-media-foot">
        {zoomed ? (
          <button type="button" className="tw-media-button" onClick={() => setZoom(NO_ZOOM)}>
            {scaleLabel(zoom.scale)}
          </button>
        ) : null}
        <span className="tw-media-hint">Pinch or double-tap to zoom · drag to move around</span>
      </div>
    </>
  );
}
