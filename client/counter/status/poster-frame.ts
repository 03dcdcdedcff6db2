import { clampCoverTime, defaultCoverTime } from './status-post-rules';

export const POSTER_LONGEST_SIDE = 720;
export const POSTER_QUALITY = 0.8;
export const POSTER_GIVE_UP_MS = 6000;

/** The poster's size: the longer side at most 720 pixels, never enlarged. */
export function posterSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, POSTER_LONGEST_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** Draws the video's current frame as the poster JPEG; null when there is no frame. */
export function frameToJpeg(video: HTMLVideoElement): Promise<Blob | null> {
  if (!(video.videoWidth > 0 && video.videoHeight > 0)) return Promise.resolve(null);
  const size = posterSize(video.videoWidth, video.videoHeight);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return Promise.resolve(null);
  context.drawImage(video, 0, 0, size.width, size.height);
  return new Promise((resolve) =>
    canvas.toBlob((blob) => resolve(blob), 'image/jpeg', POSTER_QUALITY),
  );
}

/**
 * Loads the clip on its own, muted, seeks to the cover time and takes the frame. Gives up after
 * six seconds or on any error: the post then goes without a poster.
 */
export function posterFromFile(file: Blob, chosen: number | null): Promise<Blob | null> {
  const url = URL.createObjectURL(file);
  const video = document.createElement('video');
  video.muted = true;
  video.preload = 'auto';
  video.playsInline = true;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const work = new Promise<Blob | null>((resolve) => {
    video.onerror = () => resolve(null);
    video.onloadeddata = () => {
      const length = Number.isFinite(video.duration) ? video.duration : null;
      const target = clampCoverTime(chosen ?? defaultCoverTime(length), length);
      if (Math.abs(video.currentTime - target) <= 0.01) {
        frameToJpeg(video).then(resolve, () => resolve(null));
        return;
      }
      video.onseeked = () => frameToJpeg(video).then(resolve, () => resolve(null));
      video.currentTime = target;
    };
    video.src = url;
  });
  const giveUp = new Promise<null>((resolve) => {
    timer = setTimeout(() => resolve(null), POSTER_GIVE_UP_MS);
  });
  return Promise.race([work, giveUp]).finally(() => {
    clearTimeout(timer);
    video.removeAttribute('src');
    video.load();
    URL.revokeObjectURL(url);
  });
}
