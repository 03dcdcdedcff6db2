import { avatarCrop } from './settings-rules';

export const AVATAR_JPEG_QUALITY = 0.85;

/** The picture tools of the web view; tests pass their own. */
export interface ImageTools {
  decode(file: Blob): Promise<{ image: CanvasImageSource; width: number; height: number }>;
  /** Draws the source square (sx, sy, side) at out × out and encodes it as a JPEG. */
  encodeSquare(
    image: CanvasImageSource,
    crop: { sx: number; sy: number; side: number; out: number },
    quality: number,
  ): Promise<Blob>;
  release?(image: CanvasImageSource): void;
}

export const browserImageTools: ImageTools = {
  async decode(file) {
    const bitmap = await createImageBitmap(file);
    return { image: bitmap, width: bitmap.width, height: bitmap.height };
  },
  encodeSquare(image, { sx, sy, side, out }, quality) {
    const canvas = document.createElement('canvas');
    canvas.width = out;
    canvas.height = out;
    const context = canvas.getContext('2d');
    if (!context) return Promise.reject(new Error('no 2D canvas'));
    context.drawImage(image, sx, sy, side, side, 0, 0, out, out);
    return new Promise((resolve, reject) =>
      canvas.toBlob(
        (blob) => (blob ? resolve(blob) : reject(new Error('encoding failed'))),
        'image/jpeg',
        quality,
      ),
    );
  },
  release(image) {
    if (typeof ImageBitmap !== 'undefined' && image instanceof ImageBitmap) image.close();
  },
};

/** The profile picture as it is uploaded: the centred square, at most 512 pixels, as a JPEG. */
export async function prepareAvatar(file: Blob, tools: ImageTools = browserImageTools) {
  const { image, width, height } = await tools.decode(file);
  try {
    if (!(width > 0 && height > 0)) throw new Error('empty picture');
    return await tools.encodeSquare(image, avatarCrop(width, height), AVATAR_JPEG_QUALITY);
  } finally {
    tools.release?.(image);
  }
}
