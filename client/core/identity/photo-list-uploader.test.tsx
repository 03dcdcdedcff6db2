import { configure, screen } from '@testing-library/react';
import { useState } from 'react';
import { TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ApiClient } from '../api/api-client';
import { PictureError } from './picture-shrink';
import { PhotoListUploader, uploadPhotos } from './photo-list-uploader';

configure({ asyncUtilTimeout: 3000 });

const file = (name: string) => new File(['x'], name, { type: 'image/png' });

describe('uploading product photos', () => {
  it('goes on after a failed file, reports overall progress and names what failed', async () => {
    const api = new ApiClient(TEST_API_BASE);
    vi.spyOn(api, 'upload').mockImplementation(async (_path, f, _fields, _files, options) => {
      if ((f as File).name === 'b.png') throw new TypeError('Network request failed');
      options?.onProgress?.(0.5);
      return { url: `/v1/media/${(f as File).name}` };
    });
    const seen: number[] = [];
    const result = await uploadPhotos(api, [file('a.png'), file('b.png'), file('c.png')], (p) =>
      seen.push(p),
    );
    expect(result.urls).toEqual(['/v1/media/a.png', '/v1/media/c.png']);
    expect(result.error).toBe('Could not upload b.png — check your connection and try again.');
    expect(seen).toEqual([0, 0.5 / 3, 1 / 3, 2 / 3, 2.5 / 3]);
  });

  it('shows the first picture failure in place of the connection text', async () => {
    const api = new ApiClient(TEST_API_BASE);
    vi.spyOn(api, 'upload').mockResolvedValue({ url: '/v1/media/ok.png' });
    const shrink = async (f: File) => {
      if (f.name !== 'ok.png') throw new PictureError(`${f.name} is too big`);
      return f;
    };
    const result = await uploadPhotos(
      api,
      [file('x.png'), file('ok.png'), file('y.png')],
      () => {},
      shrink,
    );
    expect(result).toEqual({ urls: ['/v1/media/ok.png'], error: 'x.png is too big' });
  });

  it('takes only what fits under the maximum, appends it and lets a photo become main', async () => {
    const api = new ApiClient(TEST_API_BASE);
    const upload = vi
      .spyOn(api, 'upload')
      .mockImplementation(async (_p, f) => ({ url: `/v1/media/${(f as File).name}` }));
    function Harness() {
      const [photos, setPhotos] = useState([
        '/v1/media/1',
        '/v1/media/2',
        '/v1/media/3',
        '/v1/media/4',
        '/v1/media/5',
        '/v1/media/6',
      ]);
      return <PhotoListUploader photos={photos} onChange={setPhotos} />;
    }
    const { user } = renderWithApp(<Harness />, { api });
    expect(screen.getByText('Photos (shown to buyers) · 6/8')).toBeInTheDocument();
    const input = screen.getByText('Add more').parentElement!.querySelector('input')!;
    await user.upload(input, ['n1', 'n2', 'n3', 'n4', 'n5'].map(file));
    expect(await screen.findByText('Photos (shown to buyers) · 8/8')).toBeInTheDocument();
    expect(upload.mock.calls.map((c) => (c[1] as File).name)).toEqual(['n1', 'n2']);
    expect(screen.queryByText('Add more')).not.toBeInTheDocument();

    await user.click(screen.getAllByRole('button', { name: 'Make main' }).at(-1)!);
    expect(screen.getAllByRole('img')[0]).toHaveAttribute('src', 'http://api.test/v1/media/n2');
    await user.click(screen.getAllByRole('button', { name: 'Remove photo' })[0]);
    expect(screen.getByText('Photos (shown to buyers) · 7/8')).toBeInTheDocument();
  });
});
