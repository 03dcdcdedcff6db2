import { BarcodeFormat, EncodeHintType, QRCodeWriter } from '@zxing/library';
import { render, screen } from '@testing-library/react';
import { decodeQr, scaledFrameSize, type Pixels } from './qr-decode';
import { CAMERA_UNAVAILABLE, QrScanner } from './qr-scanner';

/** A QR code drawn as RGBA pixels, dark on light (or inverted), with a quiet zone. */
function qrPixels(text: string, inverted = false): Pixels {
  const hints = new Map([[EncodeHintType.MARGIN, 4]]);
  const matrix = new QRCodeWriter().encode(text, BarcodeFormat.QR_CODE, 300, 300, hints);
  const { width, height } = { width: matrix.getWidth(), height: matrix.getHeight() };
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const dark = matrix.get(x, y) !== inverted;
      const p = (y * width + x) * 4;
      data.fill(dark ? 20 : 240, p, p + 3);
      data[p + 3] = 255;
    }
  }
  return { data, width, height };
}

describe('reading QR codes', () => {
  it('decodes a generated code, and finds nothing in an inverted one or a blank frame', () => {
    expect(decodeQr(qrPixels('TWD-PICKUP-4821'))).toBe('TWD-PICKUP-4821');
    expect(decodeQr(qrPixels('TWD-PICKUP-4821', true))).toBeNull();
    expect(
      decodeQr({ data: new Uint8ClampedArray(64 * 64 * 4).fill(255), width: 64, height: 64 }),
    ).toBeNull();
  });

  it.each([
    [1280, 720, { width: 640, height: 360 }],
    [640, 480, { width: 640, height: 480 }],
    [320, 240, { width: 320, height: 240 }],
  ])('scales a %i × %i frame to %j', (w, h, size) => {
    expect(scaledFrameSize(w, h)).toEqual(size);
  });

  it('says so when there is no camera or no permission', async () => {
    const getUserMedia = vi.fn(() => Promise.reject(new DOMException('denied', 'NotAllowedError')));
    Object.defineProperty(navigator, 'mediaDevices', {
      value: { getUserMedia },
      configurable: true,
    });
    const onScan = vi.fn();
    render(<QrScanner onScan={onScan} />);
    expect(screen.getByText('Starting camera…')).toBeInTheDocument();
    expect(await screen.findByRole('alert')).toHaveTextContent(CAMERA_UNAVAILABLE);
    expect(getUserMedia).toHaveBeenCalledWith({
      audio: false,
      video: {
        facingMode: { ideal: 'environment' },
        width: { ideal: 1280 },
        height: { ideal: 720 },
      },
    });
    expect(onScan).not.toHaveBeenCalled();
  });
});
