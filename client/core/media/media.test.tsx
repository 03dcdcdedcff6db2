import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { mediaItems } from './media-types';
import { PictureGallery } from './picture-gallery';
import { mediaFileName } from './save-media';
import { clampPan, indexAtScroll, pinchScale, wheelScale } from './zoom-rules';

describe('zoom rules', () => {
  it.each([
    // wheel up multiplies, down divides, both stay within 1×–6×
    [1, -100, 1.15],
    [2, 100, 2 / 1.15],
    [1, 100, 1],
    [5.9, -1, 6],
  ])('wheel from %f by %i gives %f', (scale, delta, expected) => {
    expect(wheelScale(scale, delta)).toBeCloseTo(expected);
  });

  it('pinches from the scale the pinch started at', () => {
    expect(pinchScale(2, 100, 150)).toBe(3);
    expect(pinchScale(2, 100, 10)).toBe(1);
    expect(pinchScale(3, 0, 50)).toBe(3);
  });

  it('keeps the picture edge inside the frame and resets the offset at 1×', () => {
    const frame = { width: 400, height: 300 };
    // at 2× the picture may move half a frame each way
    expect(clampPan({ scale: 2, x: 900, y: -900 }, frame)).toEqual({ scale: 2, x: 200, y: -150 });
    expect(clampPan({ scale: 2, x: 50, y: 10 }, frame)).toEqual({ scale: 2, x: 50, y: 10 });
    expect(clampPan({ scale: 1, x: 50, y: 10 }, frame)).toEqual({ scale: 1, x: 0, y: 0 });
  });

  it.each([
    [0, 300, 3, 0],
    [449, 300, 3, 1], // rounded to the nearest picture
    [451, 300, 3, 2],
    [5000, 300, 3, 2],
    [100, 0, 3, 0],
  ])('scroll %i over width %i of %i pictures shows %i', (left, width, n, i) => {
    expect(indexAtScroll(left, width, n)).toBe(i);
  });

  it('drops empty and repeated addresses and knows a clip by its ending', () => {
    expect(mediaItems(['/a.jpg', '', null, '/a.jpg', '/b.mp4?x=1'])).toEqual([
      { url: '/a.jpg', kind: 'image' },
      { url: '/b.mp4?x=1', kind: 'video' },
    ]);
  });
});

describe('picture gallery and viewer', () => {
  const items = mediaItems(['/one.jpg', '/two.jpg', '/three.jpg']);

  it('opens the viewer on the tapped picture, zooms and closes on Escape', async () => {
    const user = userEvent.setup();
    render(<PictureGallery items={items} alt="Sneaker" />);
    expect(screen.getByText('1 / 3')).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: /Go to picture/ })).toHaveLength(3);

    await user.click(
      screen.getByRole('button', { name: 'Sneaker, picture 2 of 3 — tap to enlarge' }),
    );
    const viewer = screen.getByRole('dialog', { name: 'Sneaker — 2 of 3' });
    expect(
      screen.getByText('Pinch or double-tap to zoom · drag to move around'),
    ).toBeInTheDocument();

    const stage = viewer.querySelector('.tw-media-stage')!;
    fireEvent.doubleClick(stage);
    await user.click(screen.getByRole('button', { name: '3.0× · reset' }));
    expect(screen.queryByRole('button', { name: /× · reset/ })).toBeNull();

    fireEvent.wheel(stage, { deltaY: -1 });
    fireEvent.wheel(stage, { deltaY: -1 });
    expect(screen.getByRole('button', { name: '1.3× · reset' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByRole('dialog', { name: 'Sneaker — 3 of 3' })).toBeInTheDocument();
    // a new picture starts unzoomed
    expect(screen.queryByRole('button', { name: /× · reset/ })).toBeNull();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('saves through the opener and shows the fallback with no pictures', async () => {
    const user = userEvent.setup();
    let finish: () => void = () => undefined;
    const onSave = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { rerender } = render(
      <PictureGallery items={items.slice(0, 1)} alt="Mug" onSave={onSave} />,
    );
    expect(screen.queryByText('1 / 1')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Mug, picture 1 of 1 — tap to enlarge' }));
    await user.click(screen.getByRole('button', { name: '⤓ Save' }));
    expect(onSave).toHaveBeenCalledWith({ url: '/one.jpg', kind: 'image' });
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeDisabled();
    finish();
    expect(await screen.findByRole('button', { name: '⤓ Save' })).toBeEnabled();

    rerender(<PictureGallery items={[]} alt="Mug" empty={<span>no pictures</span>} />);
    expect(screen.getByText('no pictures')).toBeInTheDocument();
  });
});

describe('saved picture names', () => {
  it.each([
    ['http://api.test/v1/media/status/event-safari.svg', 'image/svg+xml', 'event-safari.svg'],
    ['data:image/png;base64,AAAA', 'image/png', 'Safari Walk.png'],
    ['http://api.test/pictures/42', 'image/webp', 'Safari Walk.webp'],
    ['http://api.test/pictures/42', '', 'Safari Walk.jpg'],
  ])('%s (%s) saves as %s', (url, type, name) => {
    expect(mediaFileName(url, 'Safari Walk', type)).toBe(name);
  });
});
