import { focusManager } from '@tanstack/react-query';
import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ApiClient } from './api-client';
import { cachedGet, createQueryClient, useCachedGet, useCachedList, useMutate } from './query';

/** Serves `path` and counts the calls. */
function counted(path: string, answer: (call: number) => Response) {
  const calls = { n: 0 };
  server.use(http.get(`${TEST_API_BASE}${path}`, () => answer(++calls.n)));
  return calls;
}

describe('the query cache policy', () => {
  afterEach(() => vi.useRealTimers());

  it('keeps results fresh for 30 s, and for a day under keys beginning with "geo"', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const queryClient = createQueryClient();
    const api = new ApiClient(TEST_API_BASE);
    const me = counted('/me', () => HttpResponse.json({ data: { id: 'u1' } }));
    const countries = counted('/geo/countries', () => HttpResponse.json({ data: [] }));
    const nested = counted('/kiosk/geo', () => HttpResponse.json({ data: [] }));
    const readAll = () =>
      Promise.all([
        queryClient.fetchQuery(cachedGet(api, ['me'], '/me')),
        queryClient.fetchQuery(cachedGet(api, ['geo', 'countries'], '/geo/countries')),
        // Only the first key part counts.
        queryClient.fetchQuery(cachedGet(api, ['kiosk', 'geo'], '/kiosk/geo')),
      ]);

    await readAll();
    vi.setSystemTime(Date.now() + 29_000);
    await readAll();
    expect([me.n, countries.n, nested.n]).toEqual([1, 1, 1]);

    vi.setSystemTime(Date.now() + 2_000);
    await readAll();
    expect([me.n, countries.n, nested.n]).toEqual([2, 1, 2]);

    vi.setSystemTime(Date.now() + 23 * 60 * 60 * 1000);
    await readAll();
    expect(countries.n).toBe(1);
    vi.setSystemTime(Date.now() + 60 * 60 * 1000);
    await readAll();
    expect(countries.n).toBe(2);
  });

  it('tries a failed read once more before reporting it', async () => {
    const calls = counted('/me', () => HttpResponse.json({ title: 'Down' }, { status: 503 }));
    const queryClient = createQueryClient();
    const read = queryClient.fetchQuery(cachedGet(new ApiClient(TEST_API_BASE), ['me'], '/me'));
    await expect(read).rejects.toMatchObject({ status: 503 });
    expect(calls.n).toBe(2);
  });

  it('does not refetch a stale read when the window regains focus', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const calls = counted('/me', (n) => HttpResponse.json({ data: { name: `call ${n}` } }));
    function Me() {
      const { data } = useCachedGet<{ name: string }>(['me'], '/me');
      return <p>{data?.name}</p>;
    }
    renderWithApp(<Me />, { queryClient: createQueryClient() });
    expect(await screen.findByText('call 1')).toBeInTheDocument();

    vi.setSystemTime(Date.now() + 60_000);
    focusManager.setFocused(false);
    focusManager.setFocused(true);
    focusManager.setFocused(undefined);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(calls.n).toBe(1);
  });
});

describe('cached lists', () => {
  it('append the query object as the last key part and keep the whole envelope', async () => {
    let url = '';
    server.use(
      http.get(`${TEST_API_BASE}/orders`, ({ request }) => {
        url = request.url;
        return HttpResponse.json({ data: [{ id: 'o1' }], meta: { pagination: { total: 12 } } });
      }),
    );
    function Orders({ query }: { query?: { status: string; page: number } }) {
      const { data } = useCachedList<{ id: string }>(['orders'], '/orders', query);
      return <p>{data ? `${data.data.length} of ${data.meta?.pagination?.total}` : 'loading'}</p>;
    }
    const { queryClient, rerender } = renderWithApp(<Orders query={{ status: 'open', page: 2 }} />);
    expect(await screen.findByText('1 of 12')).toBeInTheDocument();
    expect(new URL(url).search).toBe('?status=open&page=2');

    rerender(<Orders />);
    await waitFor(() => expect(queryClient.getQueryData(['orders'])).toBeDefined());
    expect(
      queryClient
        .getQueryCache()
        .getAll()
        .map((q) => q.queryKey),
    ).toEqual([['orders', { status: 'open', page: 2 }], ['orders']]);
  });
});

describe('useMutate', () => {
  function Screen({ fail = false }: { fail?: boolean }) {
    const orders = useCachedGet<number>(['kiosk', 'orders', { page: 1 }], '/kiosk/orders');
    const stock = useCachedGet<number>(['kiosk', 'stock'], '/kiosk/stock');
    const accept = useMutate(
      (api, id: string) => api.post(`/kiosk/orders/${id}/${fail ? 'fail' : 'accept'}`),
      [
        ['kiosk', 'orders'],
        ['kiosk', 'summary'],
      ],
    );
    return (
      <>
        <p>orders {orders.data}</p>
        <p>stock {stock.data}</p>
        <button onClick={() => accept.mutate('o1')}>Accept</button>
        {accept.isError && <p>failed</p>}
        {accept.isSuccess && <p>accepted</p>}
      </>
    );
  }

  it('after success marks stale every key under the listed prefixes and refetches the shown ones', async () => {
    const orders = counted('/kiosk/orders', (n) => HttpResponse.json({ data: n }));
    const stock = counted('/kiosk/stock', (n) => HttpResponse.json({ data: n }));
    server.use(
      http.post(`${TEST_API_BASE}/kiosk/orders/o1/accept`, () => HttpResponse.json({ data: {} })),
    );
    const { user, queryClient } = renderWithApp(<Screen />);
    queryClient.setQueryData(['kiosk', 'summary', 'today'], 5);
    expect(await screen.findByText('orders 1')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Accept' }));

    expect(await screen.findByText('accepted')).toBeInTheDocument();
    // Success is reported once the shown reads have been fetched again.
    expect(screen.getByText('orders 2')).toBeInTheDocument();
    expect(screen.getByText('stock 1')).toBeInTheDocument();
    expect([orders.n, stock.n]).toEqual([2, 1]);
    expect(queryClient.getQueryState(['kiosk', 'summary', 'today'])?.isInvalidated).toBe(true);
    expect(queryClient.getQueryState(['kiosk', 'stock'])?.isInvalidated).toBe(false);
  });

  it('leaves the cache alone when the operation fails', async () => {
    const orders = counted('/kiosk/orders', (n) => HttpResponse.json({ data: n }));
    counted('/kiosk/stock', (n) => HttpResponse.json({ data: n }));
    server.use(
      http.post(`${TEST_API_BASE}/kiosk/orders/o1/fail`, () =>
        HttpResponse.json({ title: 'Already taken', status: 409 }, { status: 409 }),
      ),
    );
    const { user } = renderWithApp(<Screen fail />);
    expect(await screen.findByText('orders 1')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Accept' }));
    expect(await screen.findByText('failed')).toBeInTheDocument();
    expect(orders.n).toBe(1);
  });
});
