import { configure, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { FavouriteButton, FavouritesProvider } from './favourites';

configure({ asyncUtilTimeout: 3000 });

describe('favourites', () => {
  it('keeps an item with the post it was found through, and removes it again', async () => {
    const keys = new Set(['deal:d1']);
    const calls: string[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/consumer/favorites/keys`, () =>
        HttpResponse.json({ data: { keys: [...keys] } }),
      ),
      http.put(`${TEST_API_BASE}/consumer/favorites/:kind/:id`, async ({ params, request }) => {
        calls.push(`PUT ${params.kind}:${params.id} ${await request.text()}`);
        keys.add(`${params.kind}:${params.id}`);
        return HttpResponse.json({ data: { kept: true } });
      }),
      http.delete(`${TEST_API_BASE}/consumer/favorites/:kind/:id`, ({ params }) => {
        calls.push(`DELETE ${params.kind}:${params.id}`);
        keys.delete(`${params.kind}:${params.id}`);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const card = vi.fn();
    const { user } = renderWithApp(
      <FavouritesProvider>
        <div onClick={card}>
          <FavouriteButton target={{ kind: 'product', id: 'p1', statusId: 'st9' }} />
          <FavouriteButton target={{ kind: 'deal', id: 'd1' }} look="overlay" />
        </div>
      </FavouritesProvider>,
    );
    const deal = await screen.findByRole('button', { name: 'Kept — tap to remove from Favorites' });
    expect(deal).toHaveAttribute('aria-pressed', 'true');
    const product = screen.getByRole('button', { name: 'Keep this in Favorites' });
    await user.click(product);
    await waitFor(() => expect(calls).toEqual(['PUT product:p1 {"statusId":"st9"}']));
    await user.click(deal);
    await waitFor(() => expect(calls.at(-1)).toBe('DELETE deal:d1'));
    await waitFor(() => expect(screen.getAllByRole('button', { pressed: true })).toHaveLength(1));
    expect(card).not.toHaveBeenCalled();
  });

  it('flips back when the platform cannot be reached, and ignores a click while toggling', async () => {
    let release: () => void = () => {};
    const puts = vi.fn();
    server.use(
      http.get(`${TEST_API_BASE}/consumer/favorites/keys`, () =>
        HttpResponse.json({ data: { keys: [] } }),
      ),
      http.put(`${TEST_API_BASE}/consumer/favorites/:kind/:id`, async () => {
        puts();
        await new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.error();
      }),
    );
    const { user } = renderWithApp(<FavouriteButton target={{ kind: 'stay', id: 's1' }} />);
    const button = await screen.findByRole('button', { name: 'Keep this in Favorites' });
    await user.click(button);
    expect(button).toHaveAttribute('aria-pressed', 'true');
    await user.click(button);
    await waitFor(() => expect(puts).toHaveBeenCalledTimes(1));
    release();
    await waitFor(() => expect(button).toHaveAttribute('aria-pressed', 'false'));
    expect(puts).toHaveBeenCalledTimes(1);
  });
});
