// Pictures are scaled and re-encoded on the device before upload, so a phone-sized photo does
// not cost a counter's data bundle; a picture that would not get smaller is sent as it is.

export const MAX_PICTURE_BYTES = 25 * 1024 * 1024;
export const STANDARD_LONGEST_SIDE = 1600;
export const IDENTITY_LONGEST_SIDE = 2000;
/** Pictures that need no scaling and are at most this big go unchanged. */
export const SMALL_PICTURE_BYTES = 600 * 1024;
export const PICTURE_JPEG_QUALITY = 0.85;

const RECOGNISED_TYPES = new Set(['image/png', 'image/jpeg', 'image/jpg', 'image/webp']);

/** A failure whose message is meant for the user. */
export class PictureError extends Error {
  override readonly name = 'PictureError';
}

/** The picture tools of the web view; tests pass their own. */
export interface PictureTools {
  decode(file: Blob): Promise<{ image: CanvasImageSource; width: number; height: number }>;
  /** Draws the whole image at width × height and encodes it as a JPEG. */
  encodeJpeg(
    image: CanvasImageSource,
    width: number,
    height: number,
    quality: number,
  ): Promise<Blob>;
  release?(image: CanvasImageSource): void;
}

/** A part of a picture, in its own pixels. */
export interface PictureArea {
  sx: number;
  sy: number;
  width: number;
  height: number;
}

/** Draws `area` of the image (the whole image when absent) at width × height as a JPEG. */
export function drawJpeg(
  image: CanvasImageSource,
  area: PictureArea | null,
  width: number,
  height: number,
  quality: number,
): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return Promise.reject(new Error('no 2D canvas'));
  if (area)
    context.drawImage(image, area.sx, area.sy, area.width, area.height, 0, 0, width, height);
  else context.drawImage(image, 0, 0, width, height);
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) => (blob ? resolve(blob) : reject(new Error('encoding failed'))),
      'image/jpeg',
      quality,
    ),
  );
}

export const browserPictureTools: PictureTools = {
  async decode(file) {
    const bitmap = await createImageBitmap(file);
    return { image: bitmap, width: bitmap.width, height: bitmap.height };
  },
  encodeJpeg: (image, width, height, quality) => drawJpeg(image, null, width, height, quality),
  release(image) {
    if (typeof ImageBitmap !== 'undefined' && image instanceof ImageBitmap) image.close();
  },
};

/** "photo.heic" → "photo.jpg"; a name that is only an extension becomes "photo.jpg". */
export function jpegName(name: string): string {
  const dot = name.lastIndexOf('.');
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  return `${stem || 'photo'}.jpg`;
}

/**
 * The picture as it is uploaded: at most `longestSide` pixels on its longer side, as a JPEG,
 * unless it is no picture, a GIF, or would not get smaller. Fails with a PictureError.
 *
 * Usage: `const ready = await shrinkPicture(file, IDENTITY_LONGEST_SIDE);`
 */
export async function shrinkPicture(
  file: File,
  longestSide = STANDARD_LONGEST_SIDE,
  tools: PictureTools = browserPictureTools,
): Promise<File> {
  const type = file.type.toLowerCase();
  if (!type.startsWith('image/') || type === 'image/gif') return file;
  if (file.size > MAX_PICTURE_BYTES) {
    const mb = (file.size / (1024 * 1024)).toFixed(1);
    throw new PictureError(`${file.name} is ${mb} MB — pick a picture under 25 MB.`);
  }
  const recognised = RECOGNISED_TYPES.has(type);
  let decoded: Awaited<ReturnType<PictureTools['decode']>>;
  try {
    decoded = await tools.decode(file);
  } catch {
    if (recognised) return file;
    throw new PictureError(
      `${file.name} is not a picture this phone can read — save it as a JPEG first.`,
    );
  }
  const { image, width, height } = decoded;
  try {
    if (!(width > 0 && height > 0)) return file;
    const scale = Math.min(1, longestSide / Math.max(width, height));
    if (recognised && scale === 1 && file.size <= SMALL_PICTURE_BYTES) return file;
    const outWidth = Math.max(1, Math.round(width * scale));
    const outHeight = Math.max(1, Math.round(height * scale));
    let encoded: Blob;
    try {
      encoded = await tools.encodeJpeg(image, outWidth, outHeight, PICTURE_JPEG_QUALITY);
    } catch {
      return file;
    }
    if (recognised && encoded.size >= file.size) return file;
    return new File([encoded], jpegName(file.name), {
      type: 'image/jpeg',
      lastModified: file.lastModified,
    });
  } finally {
    tools.release?.(image);
  }
}

/** The text shown for a failed picture: a shrink failure's own message, else the fallback. */
export function pictureErrorText(error: unknown, fallback: string): string {
  return error instanceof PictureError && error.message ? error.message : fallback;
}
