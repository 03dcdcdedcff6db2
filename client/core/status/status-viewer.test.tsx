import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import type { StatusPost } from './status-types';
import { StatusViewer } from './status-viewer';

const post = (id: string, over: Partial<StatusPost> = {}): StatusPost => ({
  id,
  kind: 'image',
  url: `/v1/media/status/${id}.svg`,
  caption: `Caption ${id}`,
  subject: 'outlet_product',
  item: { id: `i-${id}`, name: `Item ${id}`, price: 100, cta: 'buy', inStock: true },
  outlet: { id: 'k1', name: 'Duka' },
  expiresAt: new Date(Date.now() + 86_400_000).toISOString(),
  liked: false,
  likes: 0,
  ...over,
});

function serveStatus({ likeFails = false } = {}) {
  const seen: string[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/outlet-categories`, () => HttpResponse.json({ data: [] })),
    http.post(`${TEST_API_BASE}/status/:id/seen`, ({ params }) => {
      seen.push(String(params.id));
      return HttpResponse.json({ data: { seen: true } });
    }),
    http.post(`${TEST_API_BASE}/status/:id/like`, () =>
      likeFails
        ? HttpResponse.json({ title: 'Gone', status: 404 }, { status: 404 })
        : HttpResponse.json({ data: { liked: true, likes: 7 } }),
    ),
  );
  return seen;
}

function renderViewer(posts: StatusPost[], onClose = vi.fn(), onOpenItem = vi.fn()) {
  renderWithApp(
    <StatusViewer
      source={{ type: 'reel', posts, title: 'Duka' }}
      onClose={onClose}
      onOpenItem={onOpenItem}
    />,
  );
  return { onClose, onOpenItem };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('seen marks', () => {
  it('marks a picture seen after 4 s in view, once, even when the customer comes back', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const seen = serveStatus();
    renderViewer([post('a'), post('b')]);
    await act(() => vi.advanceTimersByTimeAsync(3900));
    expect(seen).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(100));
    await waitFor(() => expect(seen).toEqual(['a']));

    fireEvent.keyDown(window, { key: 'ArrowRight' });
    await act(() => vi.advanceTimersByTimeAsync(4000));
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    await act(() => vi.advanceTimersByTimeAsync(4000));
    await waitFor(() => expect(seen).toEqual(['a', 'b']));
  });

  it('waits for a clip’s own length', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const seen = serveStatus();
    renderViewer([post('v', { kind: 'video', durationMs: 9000 })]);
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(seen).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await waitFor(() => expect(seen).toEqual(['v']));
  });
});

describe('likes', () => {
  it('shows the like at once, then the platform’s count', async () => {
    serveStatus();
    renderViewer([post('a')]);
    fireEvent.click(screen.getByRole('button', { name: 'Like this post' }));
    const liked = screen.getByRole('button', { name: 'Liked — tap to take it back' });
    // The count is drawn under the button.
    expect(liked.parentElement).toHaveTextContent('1');
    await waitFor(() => expect(liked.parentElement).toHaveTextContent('7'));
  });

  it('takes a failed like back', async () => {
    serveStatus({ likeFails: true });
    renderViewer([post('a')]);
    fireEvent.click(screen.getByRole('button', { name: 'Like this post' }));
    expect(
      screen.getByRole('button', { name: 'Liked — tap to take it back' }).parentElement,
    ).toHaveTextContent('1');
    const undone = await screen.findByRole('button', { name: 'Like this post' });
    expect(undone).toHaveAttribute('aria-pressed', 'false');
    expect(undone.parentElement).not.toHaveTextContent(/\d/);
  });
});

describe('the item and the keys', () => {
  it('opens an unpriced item instead of buying it, and closes on Escape', () => {
    serveStatus();
    const { onClose, onOpenItem } = renderViewer([
      post('a', { item: { id: 'suit', name: 'Suit', price: null, cta: 'buy', inStock: true } }),
    ]);
    expect(screen.getByText('Price on request')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Buy' })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'View item' }));
    expect(onOpenItem).toHaveBeenCalledWith('outlet_product', 'suit');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('says when a reel has nothing left', () => {
    serveStatus();
    renderViewer([]);
    expect(
      screen.getByText('Nothing here right now — status posts disappear after a week.'),
    ).toBeInTheDocument();
  });
});
