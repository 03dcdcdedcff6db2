import {
  BinaryBitmap,
  HybridBinarizer,
  NotFoundException,
  QRCodeReader,
  RGBLuminanceSource,
} from '@zxing/library';

export interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/** Grey levels of RGBA pixels, as the decoder reads them. */
function luminances({ data, width, height }: Pixels): Uint8ClampedArray {
  const grey = new Uint8ClampedArray(width * height);
  for (let i = 0, p = 0; i < grey.length; i += 1, p += 4) {
    grey[i] = (data[p] * 299 + data[p + 1] * 587 + data[p + 2] * 114) / 1000;
  }
  return grey;
}

const reader = new QRCodeReader();

/** The text of a normal (not inverted) QR code in the pixels, or null when there is none. */
export function decodeQr(pixels: Pixels): string | null {
  const source = new RGBLuminanceSource(luminances(pixels), pixels.width, pixels.height);
  try {
    return reader.decode(new BinaryBitmap(new HybridBinarizer(source))).getText();
  } catch (error) {
    if (error instanceof NotFoundException) return null;
    // A damaged or half-seen code: the next frame gets another try.
    return null;
  } finally {
    reader.reset();
  }
}

// The frame size lives apart from the decoder, so the scanner loads the decoder only when used.
export { scaledFrameSize } from './qr-frame';
