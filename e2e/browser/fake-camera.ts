import { mkdtempSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The library ships as CommonJS, whose named exports Node's ES module loader cannot see.
const { BarcodeFormat, QRCodeWriter } = createRequire(import.meta.url)(
  '@zxing/library',
) as typeof import('@zxing/library');

const WIDTH = 640;
const HEIGHT = 480;
const FRAMES = 5;
// Studio-range luma: black 16, white 235; chroma 128 is grey.
const BLACK = 16;
const WHITE = 235;

/**
 * Writes a short YUV4MPEG2 clip (4:2:0) whose every frame shows a QR code of `text` on white,
 * for Chromium's fake camera (--use-file-for-fake-video-capture), and answers its path. The
 * clip is made at test time, so no picture is kept in the repository.
 */
export function qrCameraClip(text: string): string {
  const side = 360;
  const matrix = new QRCodeWriter().encode(text, BarcodeFormat.QR_CODE, side, side, new Map());
  const luma = Buffer.alloc(WIDTH * HEIGHT, WHITE);
  const left = Math.floor((WIDTH - matrix.getWidth()) / 2);
  const top = Math.floor((HEIGHT - matrix.getHeight()) / 2);
  for (let y = 0; y < matrix.getHeight(); y += 1)
    for (let x = 0; x < matrix.getWidth(); x += 1)
      if (matrix.get(x, y)) luma[(top + y) * WIDTH + left + x] = BLACK;
  const chroma = Buffer.alloc((WIDTH / 2) * (HEIGHT / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), luma, chroma]);
  const header = Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F10:1 Ip A1:1 C420jpeg\n`);
  const file = join(mkdtempSync(join(tmpdir(), 'tw-camera-')), 'qr.y4m');
  writeFileSync(file, Buffer.concat([header, ...Array.from({ length: FRAMES }, () => frame)]));
  return file;
}
