import { act, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import type { KioskSettings, SaleResult } from './kiosk-api';
import { resetMirrorMemoryForTesting, writeMirror } from './offline-mirror';
import { OfflineSalesQueue, QUEUE_KEY } from './offline-sales-queue';
import { SaleEngineProvider } from './sale-engine-context';
import { SellTab } from './sell-tab';
import type { LocalProduct } from './till-book';
import { flattenTillBook } from './till-book';

const API = TEST_API_BASE;
const SCOPE = 'user-1.org-1';

const products: LocalProduct[] = [
  {
    id: 'sugar',
    name: 'Sugar 1kg',
    category: 'Groceries',
    price: 150,
    stock: 5,
    status: 'active',
    variants: [],
  },
  {
    id: 'oil',
    name: 'Cooking oil 1L',
    category: 'Groceries',
    price: '400',
    stock: 3,
    status: 'active',
    variants: [],
  },
  {
    id: 'milk',
    name: 'Fresh milk 500ml',
    category: 'Dairy',
    price: 60,
    stock: 10,
    status: 'active',
    variants: [],
  },
];

const noPrompts: KioskSettings = {
  name: "Amina's Duka",
  tillPromptsEnabled: false,
  paybill: '522533',
  paybillAccount: 'KSK1001',
};

interface Posted {
  body: Record<string, unknown>;
  key: string | null;
}

let bookFetches = 0;

function serveTill(settings: KioskSettings = noPrompts, rows: LocalProduct[] = products) {
  const posted: Posted[] = [];
  bookFetches = 0;
  server.use(
    http.get(`${API}/kiosk/inventory/local`, () => {
      bookFetches += 1;
      return HttpResponse.json({ data: rows, meta: { pagination: { total: rows.length } } });
    }),
    http.get(`${API}/kiosk/me`, () => HttpResponse.json({ data: settings })),
  );
  return posted;
}

function answerSales(
  posted: Posted[],
  answer: (body: Record<string, unknown>) => Partial<SaleResult> | Response,
) {
  server.use(
    http.post(`${API}/kiosk/sales`, async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      posted.push({ body, key: request.headers.get('Idempotency-Key') });
      const result = answer(body);
      if (result instanceof Response) return result;
      return HttpResponse.json(
        { data: { id: 'sale-abc', createdAt: '2026-03-02T08:00:00Z', ...result } },
        { status: 201 },
      );
    }),
  );
}

function renderTill(queue = new OfflineSalesQueue()) {
  return {
    queue,
    ...renderWithApp(
      <SaleEngineProvider scope={SCOPE} queue={queue}>
        <SellTab />
      </SaleEngineProvider>,
    ),
  };
}

function setOnline(online: boolean) {
  vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
  act(() => {
    window.dispatchEvent(new Event(online ? 'online' : 'offline'));
  });
}

afterEach(() => {
  vi.restoreAllMocks();
  resetMirrorMemoryForTesting();
});

const productRow = (name: string) => screen.getByText(name).closest('li')!;

describe('phone till', () => {
  it('sells for cash online with a fresh key, then starts a new sale', async () => {
    const posted = serveTill();
    answerSales(posted, () => ({ total: 300, discountTotal: 0, debtAmount: 0, pointsAwarded: 3 }));
    const { user } = renderTill();

    await user.click(await screen.findByRole('button', { name: 'Add Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'One more Sugar 1kg' }));
    expect(within(productRow('Sugar 1kg')).getByText('KES 150 · 5 in stock')).toBeInTheDocument();
    expect(screen.getByText('2 items · Subtotal KES 300')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    const sheet = screen.getByRole('dialog', { name: 'Take payment' });
    await user.click(within(sheet).getByRole('button', { name: 'Charge KES 300' }));

    expect(await screen.findByText('Sale recorded')).toBeInTheDocument();
    expect(screen.getByText('KES 300')).toBeInTheDocument();
    expect(screen.getByText('+3 points awarded')).toBeInTheDocument();
    expect(posted).toEqual([
      {
        body: {
          items: [{ source: 'local', localProductId: 'sugar', qty: 2 }],
          paymentMethod: 'cash',
        },
        key: expect.stringMatching(/^[0-9a-f-]{36}$/),
      },
    ]);

    await user.click(screen.getByRole('button', { name: 'New sale' }));
    expect(screen.getByRole('button', { name: 'Add Sugar 1kg' })).toBeInTheDocument();
  });

  it('takes a split with debt: needs the phone and the M-Pesa confirmation, and sends the payments', async () => {
    const posted = serveTill();
    answerSales(posted, () => ({
      total: 700,
      debtAmount: 200,
      pointsAwarded: 7,
      discountTotal: 0,
    }));
    const { user } = renderTill();

    await user.click(await screen.findByRole('button', { name: 'Add Sugar 1kg' })); // 150
    await user.click(screen.getByRole('button', { name: 'Add Cooking oil 1L' })); // 400
    await user.click(screen.getByRole('button', { name: 'One more Sugar 1kg' })); // 700
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    const sheet = screen.getByRole('dialog', { name: 'Take payment' });

    await user.click(within(sheet).getByLabelText('Split payment'));
    await user.type(within(sheet).getByLabelText('Cash'), '300');
    await user.type(within(sheet).getByLabelText('M-Pesa'), '200');
    expect(within(sheet).getByText('KES 200 sold on credit')).toBeInTheDocument();
    expect(
      within(sheet).getByText(
        'Or the customer pays Pay Bill 522533 · Account KSK1001 — Tawindo forwards it to your payment method.',
      ),
    ).toBeInTheDocument();
    expect(
      within(sheet).getByRole('button', { name: 'Enter customer phone for the debt' }),
    ).toBeDisabled();

    await user.type(within(sheet).getByLabelText('Customer phone'), '0712 345 678');
    expect(
      within(sheet).getByRole('button', { name: 'Confirm the M-Pesa payment first' }),
    ).toBeDisabled();
    await user.click(within(sheet).getByRole('button', { name: /KES 200 received on the till/ }));
    expect(within(sheet).getByText('confirmed')).toBeInTheDocument();

    // Amounts above the subtotal block Charge.
    await user.type(within(sheet).getByLabelText('Card'), '500');
    expect(within(sheet).getByText('Split amounts exceed the subtotal.')).toBeInTheDocument();
    expect(within(sheet).getByRole('button', { name: 'Charge KES 700' })).toBeDisabled();
    await user.clear(within(sheet).getByLabelText('Card'));

    await user.click(within(sheet).getByRole('button', { name: 'Charge KES 700' }));
    expect(await screen.findByText('KES 200 recorded as debt')).toBeInTheDocument();
    expect(posted[0].body).toEqual({
      items: [
        { source: 'local', localProductId: 'sugar', qty: 2 },
        { source: 'local', localProductId: 'oil', qty: 1 },
      ],
      customerPhone: '0712 345 678',
      paymentMethod: 'debt',
      payments: [
        { method: 'cash', amount: 300 },
        { method: 'mpesa', amount: 200 },
      ],
    });
  });

  it('takes M-Pesa through a till prompt that the customer pays', async () => {
    const posted = serveTill({
      ...noPrompts,
      tillPromptsEnabled: true,
      tillPromptsSimulated: true,
    });
    answerSales(posted, () => ({ total: 300, pointsAwarded: 0 }));
    let polls = 0;
    const prompts: unknown[] = [];
    server.use(
      http.post(`${API}/kiosk/till-prompts`, async ({ request }) => {
        prompts.push(await request.json());
        return HttpResponse.json(
          {
            data: {
              id: 'p1',
              status: 'pending',
              amount: 300,
              total: 307,
              transactionFee: 7,
              simulated: true,
            },
          },
          { status: 201 },
        );
      }),
      http.get(`${API}/kiosk/till-prompts/p1`, () => {
        polls += 1;
        if (polls === 1) return HttpResponse.json({ title: 'Bad gateway' }, { status: 502 });
        return HttpResponse.json({
          data: {
            id: 'p1',
            status: 'success',
            amount: 300,
            total: 307,
            transactionFee: 7,
            mpesaReceipt: 'SGH3K2L9QX',
          },
        });
      }),
    );
    const { user } = renderTill();
    await user.click(await screen.findByRole('button', { name: 'Add Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'One more Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    const sheet = screen.getByRole('dialog', { name: 'Take payment' });
    await user.click(within(sheet).getByRole('button', { name: 'M-Pesa' }));
    expect(
      within(sheet).getByText('(dev: payment rails not configured — prompts are simulated)'),
    ).toBeInTheDocument();
    expect(
      within(sheet).getByRole('button', { name: 'Take the M-Pesa payment first' }),
    ).toBeDisabled();

    const prompt = within(sheet).getByRole('button', { name: 'Prompt KES 300' });
    expect(prompt).toBeDisabled();
    await user.type(within(sheet).getByLabelText("Customer's M-Pesa phone"), '0712345678');
    await user.click(prompt);
    expect(
      await within(sheet).findByText('Prompt sent to 0712345678 — waiting for their M-Pesa PIN…'),
    ).toBeInTheDocument();
    expect(
      within(sheet).getByText('Customer pays KES 307 (incl. KES 7 transaction fee)'),
    ).toBeInTheDocument();
    expect(
      within(sheet).getByText('(dev: simulated — fire the callback to settle)'),
    ).toBeInTheDocument();
    expect(prompts).toEqual([{ phone: '0712345678', amount: 300 }]);

    // A failed poll is ignored; the next one, 3 seconds later, sees the payment.
    expect(
      await within(sheet).findByText('KES 300 received', undefined, { timeout: 8000 }),
    ).toBeInTheDocument();
    expect(within(sheet).getByText('SGH3K2L9QX')).toBeInTheDocument();
    // The sheet learns of the payment in an effect after the panel shows it.
    await user.click(await within(sheet).findByRole('button', { name: 'Charge KES 300' }));
    expect(await screen.findByText('Sale recorded')).toBeInTheDocument();
    expect(posted[0].body.paymentMethod).toBe('mpesa');
  }, 15_000);

  it('shows a failed prompt’s reason above the form; a new M-Pesa amount abandons a pending prompt', async () => {
    serveTill({ ...noPrompts, tillPromptsEnabled: true });
    const answers = ['failed', 'pending'];
    server.use(
      http.post(`${API}/kiosk/till-prompts`, () =>
        HttpResponse.json(
          { data: { id: 'p2', status: answers.shift(), amount: 150, resultDesc: null } },
          { status: 201 },
        ),
      ),
      http.get(`${API}/kiosk/till-prompts/p2`, () =>
        HttpResponse.json({ data: { id: 'p2', status: 'pending', amount: 150 } }),
      ),
    );
    const { user } = renderTill();
    await user.click(await screen.findByRole('button', { name: 'Add Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    const sheet = screen.getByRole('dialog', { name: 'Take payment' });
    await user.click(within(sheet).getByRole('button', { name: 'M-Pesa' }));
    await user.type(within(sheet).getByLabelText("Customer's M-Pesa phone"), '0712345678');
    await user.click(within(sheet).getByRole('button', { name: 'Prompt KES 150' }));
    expect(
      await within(sheet).findByText('Customer declined or timed out — try again.'),
    ).toBeInTheDocument();

    await user.click(within(sheet).getByLabelText('Split payment'));
    await user.type(within(sheet).getByLabelText('M-Pesa'), '100');
    await user.type(within(sheet).getByLabelText("Customer's M-Pesa phone"), '0712345678');
    await user.click(within(sheet).getByRole('button', { name: 'Prompt KES 100' }));
    expect(
      await within(sheet).findByRole('button', { name: 'Cancel / resend' }),
    ).toBeInTheDocument();
    await user.type(within(sheet).getByLabelText('M-Pesa'), '5');
    expect(within(sheet).getByRole('button', { name: 'Prompt KES 1,005' })).toBeInTheDocument();
    expect(within(sheet).queryByText(/waiting for their M-Pesa PIN/)).not.toBeInTheDocument();
  });

  it('looks the customer up and shows deals and redemptions; an unknown number sells without points', async () => {
    serveTill();
    server.use(
      http.get(`${API}/kiosk/pos/checkout-context`, ({ request }) => {
        const phone = new URL(request.url).searchParams.get('consumerPhone');
        if (phone !== '+254700000003') {
          return HttpResponse.json({
            data: { consumer: null, claimedDeals: [], pendingRedemptions: [] },
          });
        }
        return HttpResponse.json({
          data: {
            consumer: { fullName: 'Cynthia Mwangi' },
            claimedDeals: [{ claimId: 'c1', title: 'Sugar 1kg — KES 20 off', discount: 20 }],
            pendingRedemptions: [{ kesValue: 50 }, { kesValue: '30' }],
          },
        });
      }),
    );
    const { user } = renderTill();
    const phone = await screen.findByLabelText(
      'Customer phone (optional — for points & claimed deals)',
    );
    const lookUp = screen.getByRole('button', { name: 'Look up' });
    await user.type(phone, '+25470000');
    expect(lookUp).toBeDisabled();
    await user.type(phone, '0003');
    await user.click(lookUp);
    expect(await screen.findByText('Cynthia Mwangi')).toBeInTheDocument();
    expect(screen.getByText('Sugar 1kg — KES 20 off · −KES 20')).toBeInTheDocument();
    expect(screen.getByText('Applied automatically to matching items.')).toBeInTheDocument();
    expect(
      screen.getByText('2 point redemptions · −KES 80 applied at checkout'),
    ).toBeInTheDocument();

    await user.type(phone, '9');
    expect(screen.queryByText('Cynthia Mwangi')).not.toBeInTheDocument();
    await user.click(lookUp);
    expect(
      await screen.findByText('No customer found for that number — sale proceeds without points.'),
    ).toBeInTheDocument();
  });

  it('keeps the cart and shows "Sale failed" when the platform cannot be reached while the system says online', async () => {
    const posted = serveTill();
    answerSales(posted, () => HttpResponse.error());
    const { user, queue } = renderTill();
    await user.click(await screen.findByRole('button', { name: 'Add Fresh milk 500ml' }));
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    await user.click(screen.getByRole('button', { name: 'Charge KES 60' }));
    expect(await screen.findByText('Sale failed')).toBeInTheDocument();
    expect(screen.getByText('1 item · Subtotal KES 60')).toBeInTheDocument();
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('sells offline from the stored book: queued, stock reserved at once, posted when back online', async () => {
    // A till book fetched earlier, then the connection went.
    writeMirror(
      SCOPE,
      'kiosk.till.book',
      { takenAt: '2026-03-02T06:30:00.000Z', rows: flattenTillBook(products) },
      new Date(),
    );
    serveTill();
    setOnline(false);
    const posted: Posted[] = [];
    answerSales(posted, () => ({ total: 300, pointsAwarded: 0 }));
    const { user, queue } = renderTill();

    expect(await screen.findByText(/^Prices and stock as of /)).toBeInTheDocument();
    expect(
      screen.getByText(
        /Offline — sales are saved and will sync automatically\. 0 sales awaiting sync\./,
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Add Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'One more Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    const sheet = screen.getByRole('dialog', { name: 'Take payment' });
    await user.click(within(sheet).getByRole('button', { name: 'M-Pesa' }));
    // Offline no M-Pesa confirmation is asked for.
    await user.click(within(sheet).getByRole('button', { name: 'Charge KES 300' }));

    expect(await screen.findByText('Saved offline')).toBeInTheDocument();
    expect(
      screen.getByText(
        "The sale is queued and will sync when you're back online. Points & redemptions issue then.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('1 sale awaiting sync')).toBeInTheDocument();
    expect(posted).toEqual([]);
    const [queued] = queue.getSnapshot().queue;
    expect(queued.body).toMatchObject({ offline: true, paymentMethod: 'mpesa', at: queued.at });

    await user.click(screen.getByRole('button', { name: 'New sale' }));
    expect(within(productRow('Sugar 1kg')).getByText('KES 150 · 3 in stock')).toBeInTheDocument();

    const fetchesBefore = bookFetches;
    setOnline(true);
    await waitFor(() => expect(posted).toHaveLength(1));
    expect(posted[0].key).toBe(queued.key);
    await waitFor(() => expect(queue.getSnapshot().queue).toEqual([]));
    expect(localStorage.getItem(QUEUE_KEY)).toBeNull();
    // The reservation is gone, so the stock shown must come from the platform again.
    await waitFor(() => expect(bookFetches).toBeGreaterThan(fetchesBefore));
  });

  it('keeps the cart when the store refuses to queue an offline sale', async () => {
    writeMirror(
      SCOPE,
      'kiosk.till.book',
      { takenAt: '2026-03-02T06:30:00.000Z', rows: flattenTillBook(products) },
      new Date(),
    );
    serveTill();
    setOnline(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { user, queue } = renderTill();
    await user.click(await screen.findByRole('button', { name: 'Add Sugar 1kg' }));
    await user.click(screen.getByRole('button', { name: 'Checkout' }));
    await user.click(screen.getByRole('button', { name: 'Charge KES 150' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('storage is full');
    expect(screen.getByRole('button', { name: 'Charge KES 150' })).toBeEnabled();
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('tells of queued and held sales, and syncs on "Sync now"', async () => {
    serveTill();
    const queue = new OfflineSalesQueue();
    setOnline(false);
    await queue.enqueue({
      items: [{ source: 'local', localProductId: 'milk', qty: 1 }],
      paymentMethod: 'cash',
    });
    await queue.enqueue({
      items: [{ source: 'local', localProductId: 'milk', qty: 2 }],
      paymentMethod: 'cash',
    });
    localStorage.setItem(
      'tw_offline_sales_held',
      JSON.stringify([
        {
          key: 'h1',
          at: '2026-03-01T10:00:00Z',
          body: { items: [] },
          reason: 'No',
          heldAt: '2026-03-01T11:00:00Z',
        },
      ]),
    );
    queue.reload();
    const { user } = renderTill(queue);
    expect(
      await screen.findByText(
        /Offline — sales are saved and will sync automatically\. 2 sales awaiting sync\./,
      ),
    ).toBeInTheDocument();
    expect(
      screen.getByText(
        '1 offline sale could not be posted — open the counter on a computer to review it.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Sync now' })).not.toBeInTheDocument();
    // Three of the ten milks are held by queued sales.
    expect(
      within(productRow('Fresh milk 500ml')).getByText('KES 60 · 7 in stock'),
    ).toBeInTheDocument();

    const posted: Posted[] = [];
    answerSales(posted, () => HttpResponse.json({ title: 'Down' }, { status: 503 }));
    setOnline(true);
    await waitFor(() => expect(posted).toHaveLength(1));
    expect(await screen.findByText(/Back online\. 2 sales awaiting sync\./)).toBeInTheDocument();
    answerSales(posted, () => ({ total: 60 }));
    await user.click(screen.getByRole('button', { name: 'Sync now' }));
    await waitFor(() => expect(queue.getSnapshot().queue).toEqual([]));
    expect(posted.map((p) => p.key)).toEqual([posted[0].key, posted[0].key, posted[2].key]);
  });

  it('says so when the till book is empty', async () => {
    serveTill(noPrompts, []);
    renderTill();
    expect(
      await screen.findByText('No in-stock products. Add them in the Inventory tab.'),
    ).toBeInTheDocument();
  });

  it('filters the products by name or category, ignoring case', async () => {
    serveTill();
    const { user } = renderTill();
    const search = await screen.findByPlaceholderText('🔍 Search products…');
    await screen.findByText('Sugar 1kg');
    await user.type(search, 'DAIRY');
    expect(screen.getByText('Fresh milk 500ml')).toBeInTheDocument();
    expect(screen.queryByText('Sugar 1kg')).not.toBeInTheDocument();
    await user.type(search, 'x');
    expect(screen.getByText('No products match your search.')).toBeInTheDocument();
  });
});
