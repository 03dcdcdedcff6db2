import { PictureError, pictureErrorText, shrinkPicture, type PictureTools } from './picture-shrink';

const KB = 1024;
const MB = 1024 * KB;

/** A file that reports `size` bytes without holding them. */
function fileOf(name: string, type: string, size: number, lastModified = 1_700_000_000_000) {
  const file = new File(['x'], name, { type, lastModified });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

function tools(width: number, height: number, encodedSize: number | 'fails' = 100 * KB) {
  const image = {} as CanvasImageSource;
  return {
    decode: vi.fn(async () => ({ image, width, height })),
    encodeJpeg: vi.fn(async () => {
      if (encodedSize === 'fails') throw new Error('no encoder');
      return new Blob([new Uint8Array(encodedSize)], { type: 'image/jpeg' });
    }),
    release: vi.fn(),
  } satisfies PictureTools;
}

describe('shrinking a picture before upload', () => {
  it.each([
    // [what, file, width, height, longest side, drawn at]
    [
      'a large photo to 1600',
      fileOf('shop.png', 'image/png', 4 * MB),
      4000,
      3000,
      1600,
      [1600, 1200],
    ],
    [
      'an identity photo to 2000',
      fileOf('id.jpg', 'image/jpeg', 4 * MB),
      3000,
      4000,
      2000,
      [1500, 2000],
    ],
    // above 600 KB: re-encoded at its own size
    [
      'a 2 MB JPEG of 1200 × 900 unscaled',
      fileOf('a.jpeg', 'image/jpeg', 2 * MB),
      1200,
      900,
      1600,
      [1200, 900],
    ],
  ] as const)('re-encodes %s', async (_what, file, width, height, side, [w, h]) => {
    const t = tools(width, height);
    const out = await shrinkPicture(file, side, t);
    expect(t.encodeJpeg).toHaveBeenCalledWith(expect.anything(), w, h, 0.85);
    expect(out).not.toBe(file);
    expect(out.type).toBe('image/jpeg');
    expect(out.name).toMatch(/\.jpg$/);
    expect(out.lastModified).toBe(file.lastModified);
    expect(t.release).toHaveBeenCalled();
  });

  it('names the result after the input with ".jpg", or "photo.jpg" when nothing is left', async () => {
    expect(
      (await shrinkPicture(fileOf('IMG_1.HEIC', 'image/heic', MB), 1600, tools(10, 10))).name,
    ).toBe('IMG_1.jpg');
    expect((await shrinkPicture(fileOf('.png', 'image/png', MB), 1600, tools(4000, 10))).name).toBe(
      'photo.jpg',
    );
  });

  it.each([
    ['a 300 KB PNG of 800 × 600', fileOf('p.png', 'image/png', 300 * KB), tools(800, 600)],
    ['a GIF', fileOf('g.gif', 'image/gif', 5 * MB), tools(4000, 4000)],
    ['a document that is no picture', fileOf('x.pdf', 'application/pdf', 5 * MB), tools(1, 1)],
    [
      'a JPEG whose re-encoding is not smaller',
      fileOf('b.jpg', 'image/jpeg', MB),
      tools(1200, 900, MB),
    ],
    [
      'a JPEG the encoder cannot write',
      fileOf('c.jpg', 'image/jpeg', MB),
      tools(4000, 3000, 'fails'),
    ],
    ['a picture without pixels', fileOf('z.png', 'image/png', MB), tools(0, 0)],
  ])('sends %s unchanged', async (_what, file, t) => {
    await expect(shrinkPicture(file, 1600, t)).resolves.toBe(file);
  });

  it('keeps a recognised picture the web view cannot decode, refuses an unknown one', async () => {
    const failing = { ...tools(1, 1), decode: vi.fn(async () => Promise.reject(new Error('no'))) };
    const png = fileOf('odd.png', 'image/png', MB);
    await expect(shrinkPicture(png, 1600, failing)).resolves.toBe(png);
    await expect(
      shrinkPicture(fileOf('IMG_2.heic', 'image/heic', MB), 1600, failing),
    ).rejects.toThrow('IMG_2.heic is not a picture this phone can read — save it as a JPEG first.');
  });

  it('refuses a picture above 25 MB with its size to one decimal, before decoding it', async () => {
    const t = tools(4000, 3000);
    const big = fileOf('huge.jpg', 'image/jpeg', 30.44 * MB);
    const failure = await shrinkPicture(big, 1600, t).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(PictureError);
    expect(pictureErrorText(failure, 'fallback')).toBe(
      'huge.jpg is 30.4 MB — pick a picture under 25 MB.',
    );
    expect(t.decode).not.toHaveBeenCalled();
    expect(pictureErrorText(new Error('canvas exploded'), 'That picture could not be used')).toBe(
      'That picture could not be used',
    );
  });
});
