import { prepareAvatar, type ImageTools } from './picture-prep';

function fakeTools(width: number, height: number, encoded = new Blob(['jpeg'])) {
  const image = {} as CanvasImageSource;
  const tools = {
    decode: vi.fn(async () => ({ image, width, height })),
    encodeSquare: vi.fn(async () => encoded),
    release: vi.fn(),
  } satisfies ImageTools;
  return { tools, image, encoded };
}

describe('preparing a profile picture', () => {
  it('sends a 4000 × 3000 photo as a 512 × 512 JPEG cut from its centre', async () => {
    const { tools, image, encoded } = fakeTools(4000, 3000);
    await expect(prepareAvatar(new Blob(['raw']), tools)).resolves.toBe(encoded);
    expect(tools.encodeSquare).toHaveBeenCalledWith(
      image,
      { sx: 500, sy: 0, side: 3000, out: 512 },
      0.85,
    );
    expect(tools.release).toHaveBeenCalledWith(image);
  });

  it('fails on a picture without pixels, and still lets the decoded image go', async () => {
    const { tools } = fakeTools(0, 0);
    await expect(prepareAvatar(new Blob(['raw']), tools)).rejects.toThrow();
    expect(tools.encodeSquare).not.toHaveBeenCalled();
    expect(tools.release).toHaveBeenCalled();
  });
});
