import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { encryptBytes, importAesKey, randomBytes, toBase64 } from '../../core/chat/chat-crypto';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CartProvider } from '../cart/cart-context';
import type { ChatStatus } from './chat-api';
import type { ChatPayload, MediaPayload } from './chat-rules';
import {
  ChatThread,
  LONG_PRESS_MS,
  type OpenedMessage,
  type ThreadActions,
  type ThreadMessage,
} from './chat-thread';
import { fileKind, PayloadView } from './payload-view';
import { ConsumerNavigationProvider, useConsumerNavigation } from '../consumer-navigation';

const url = (path: string) => `${TEST_API_BASE}${path}`;

const STATUS: ChatStatus = {
  usedBytes: 0,
  storageLimitBytes: 100 * 1_048_576,
  freeMb: 100,
  extraMb: 0,
  mediaMaxMb: 10,
  mediaMaxBytes: 10 * 1_048_576,
  mediaMaxMbSubscribed: 50,
  subscribed: false,
  plans: [],
};

function message(id: string, extra: Partial<ThreadMessage> = {}): ThreadMessage {
  return { id, senderId: 'peer', ciphertext: id, createdAt: '2026-12-16T08:00:00Z', ...extra };
}

function setup(
  messages: ThreadMessage[],
  payloads: Record<string, ChatPayload | null> = {},
  key: CryptoKey | null = null,
) {
  const actions = {
    ready: true,
    send: vi.fn(async () => {}),
    sendFile: vi.fn(async () => {}),
    edit: vi.fn(async () => {}),
    remove: vi.fn(async () => {}),
    markRead: vi.fn(async () => {}),
    reload: vi.fn(),
  } satisfies ThreadActions<ThreadMessage>;
  const opened = (m: ThreadMessage): OpenedMessage | undefined =>
    m.id in payloads ? { payload: payloads[m.id], key } : undefined;
  const view = renderWithApp(
    <CartProvider>
      <ChatThread
        userId="me"
        messages={messages}
        loading={false}
        opened={opened}
        emptyText="No messages yet"
        placeholder="Message…"
        status={STATUS}
        actions={actions}
      />
    </CartProvider>,
  );
  return { ...view, actions };
}

const text = (t: string): ChatPayload => ({ t: 'text', text: t });

describe('message actions', () => {
  afterEach(() => vi.useRealTimers());

  it('opens after a 500 ms press, not after a shorter one, and never on a deleted message', () => {
    vi.useFakeTimers();
    setup([message('a'), message('b', { deletedAt: '2026-12-16T08:01:00Z' })], {
      a: text('Habari'),
    });
    const [live, deleted] = screen.getAllByRole('listitem');

    fireEvent.pointerDown(live, { button: 0, clientX: 5, clientY: 5 });
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS - 100));
    fireEvent.pointerUp(live);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.pointerDown(deleted, { button: 0 });
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.pointerDown(live, { button: 0, clientX: 5, clientY: 5 });
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
    const sheet = screen.getByRole('dialog', { name: 'Message' });
    expect(within(sheet).getByRole('button', { name: 'Copy text' })).toBeInTheDocument();
    // Mine only: editing and deleting for everyone.
    expect(within(sheet).queryByRole('button', { name: 'Edit message' })).toBeNull();
    expect(within(sheet).queryByRole('button', { name: 'Delete for everyone' })).toBeNull();
  });

  it('keeps the "⋯" button for keyboards, and replies quote the message', async () => {
    const { user, actions } = setup([message('a', { senderId: 'me' })], { a: text('Tuonane') });
    await user.click(screen.getByRole('button', { name: 'Message actions' }));
    await user.click(screen.getByRole('button', { name: 'Reply' }));
    expect(screen.getByText('Replying to').parentElement).toHaveTextContent('Tuonane');
    await user.type(screen.getByRole('textbox', { name: 'Message' }), 'Sawa{Enter}');
    expect(actions.send).toHaveBeenCalledWith(
      { t: 'text', text: 'Sawa' },
      expect.objectContaining({ id: 'a' }),
    );
    await waitFor(() => expect(screen.queryByText('Replying to')).toBeNull());
  });

  it('shows "…" while a message opens and the locked text when it cannot', () => {
    setup([message('opening'), message('locked')], { locked: null });
    const [opening, locked] = screen.getAllByRole('listitem');
    expect(opening).toHaveTextContent('…');
    expect(locked).toHaveTextContent('Sent before you added this device');
  });
});

describe('attach sheet', () => {
  it('shares a suggested product with the defaults of a catalogue product', async () => {
    const asked: string[] = [];
    server.use(
      http.get(url('/outlet-categories'), () => HttpResponse.json({ data: [] })),
      http.get(url('/search/suggest'), ({ request }) => {
        asked.push(new URL(request.url).searchParams.get('q') ?? '');
        return HttpResponse.json({
          data: {
            suggestions: [
              { id: 'p9', type: 'product', label: 'Unga 2kg', price: '180' },
              { id: 'k1', type: 'outlet', label: "Amina's Duka" },
            ],
          },
        });
      }),
    );
    const { user, actions } = setup([]);
    await user.click(screen.getByRole('button', { name: 'Attach (up to 10 MB)' }));
    await user.click(screen.getByRole('button', { name: 'Share a product' }));
    await user.type(screen.getByRole('searchbox', { name: 'Search products' }), 'unga');
    await user.click(await screen.findByRole('button', { name: /Unga 2kg/ }));
    // One request after the typing settled, not one per keystroke.
    expect(asked).toEqual(['unga']);
    expect(screen.queryByText("Amina's Duka")).toBeNull();
    expect(actions.send).toHaveBeenCalledWith(
      {
        t: 'product',
        productId: 'p9',
        name: 'Unga 2kg',
        price: 180,
        imageUrl: null,
        kioskId: '',
        kioskName: 'Tawindo',
        outletCategory: null,
      },
      null,
    );
  });

  it('lists stays when the experiences fail, and sends the picked one', async () => {
    server.use(
      http.get(url('/events'), () => HttpResponse.json({ title: 'Down' }, { status: 500 })),
      http.get(url('/hotels'), () =>
        HttpResponse.json({
          data: [
            {
              id: 'h1',
              name: 'Lake Lodge',
              address: 'Naivasha',
              images: ['https://img.example/l.jpg'],
              roomTypes: [{ pricePerNight: 0 }, { pricePerNight: 6500 }, { pricePerNight: 4800 }],
            },
          ],
        }),
      ),
    );
    const { user, actions } = setup([]);
    await user.click(screen.getByRole('button', { name: 'Attach (up to 10 MB)' }));
    await user.click(screen.getByRole('button', { name: 'Share an experience or stay' }));
    const row = await screen.findByRole('button', { name: /Lake Lodge/ });
    expect(row).toHaveTextContent('Stay · from KES 4,800 · Naivasha');
    await user.click(row);
    expect(actions.send).toHaveBeenCalledWith(
      expect.objectContaining({ t: 'experience', kind: 'stay', itemId: 'h1', price: 4800 }),
      null,
    );
  });

  it('sends a drive file as a sealed file, and refuses a blocked one before downloading it', async () => {
    let downloads = 0;
    server.use(
      http.get(url('/chat/drive'), () =>
        HttpResponse.json({
          data: {
            mine: [
              { id: 'd1', name: 'menu.pdf', mime: 'application/pdf', sizeBytes: 3 },
              { id: 'd2', name: 'setup.EXE', mime: 'application/octet-stream', sizeBytes: 3 },
            ],
            shared: [],
          },
        }),
      ),
      http.get(url('/chat/drive/:id/raw'), () => {
        downloads += 1;
        return new HttpResponse(new Uint8Array([1, 2, 3]), {
          headers: { 'Content-Type': 'application/pdf' },
        });
      }),
    );
    const { user, actions } = setup([]);
    const attach = screen.getByRole('button', { name: 'Attach (up to 10 MB)' });
    await user.click(attach);
    await user.click(screen.getByRole('button', { name: 'Choose from my Drive' }));
    await user.click(await screen.findByRole('button', { name: /setup\.EXE/ }));
    expect(await screen.findByText('Executable files are not allowed.')).toBeInTheDocument();
    expect(downloads).toBe(0);

    await user.click(attach);
    await user.click(screen.getByRole('button', { name: 'Choose from my Drive' }));
    await user.click(await screen.findByRole('button', { name: /menu\.pdf/ }));
    await waitFor(() => expect(actions.sendFile).toHaveBeenCalled());
    const [file] = actions.sendFile.mock.calls[0] as unknown as [
      { bytes: Uint8Array; name: string; mime: string },
    ];
    expect({ ...file, bytes: [...file.bytes] }).toEqual({
      bytes: [1, 2, 3],
      name: 'menu.pdf',
      mime: 'application/pdf',
    });
  });

  it('says so when the drive is empty', async () => {
    server.use(
      http.get(url('/chat/drive'), () => HttpResponse.json({ data: { mine: [], shared: [] } })),
    );
    const { user } = setup([]);
    await user.click(screen.getByRole('button', { name: 'Attach (up to 10 MB)' }));
    await user.click(screen.getByRole('button', { name: 'Choose from my Drive' }));
    expect(
      await screen.findByText('Your Drive is empty — add files under Chats › Drive.'),
    ).toBeInTheDocument();
  });
});

describe('file previews', () => {
  it.each([
    ['photo.jpg', 'image/jpeg', 'image'],
    ['clip.mp4', 'video/mp4', 'video'],
    ['notes.pdf', 'application/pdf', 'file'],
    // A blocked name is never previewed, whatever type the sender claimed.
    ['photo.jpg.exe', 'image/jpeg', 'file'],
    ['page.html', 'text/html', 'file'],
  ])('%s (%s) is shown as %s', (name, mime, kind) => {
    expect(fileKind({ name, mime })).toBe(kind);
  });

  it('decrypts a picture into an address that is released when the message goes', async () => {
    const key = await importAesKey(randomBytes(32));
    const { data, nonce } = await encryptBytes(key, new Uint8Array([137, 80, 78, 71]));
    server.use(http.get(url('/chat/media/m1'), () => new HttpResponse(data, { status: 200 })));
    const created: Blob[] = [];
    const revoked: string[] = [];
    // The test browser has no in-memory addresses; these stand in for the web view's.
    const real = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };
    URL.createObjectURL = (blob: Blob) => {
      created.push(blob);
      return `blob:picture-${created.length}`;
    };
    URL.revokeObjectURL = (address: string) => void revoked.push(address);
    onTestFinished(() => {
      URL.createObjectURL = real.create;
      URL.revokeObjectURL = real.revoke;
    });
    const picture: MediaPayload = {
      t: 'media',
      mediaId: 'm1',
      iv: toBase64(nonce),
      mime: 'image/png',
      name: 'stall.png',
      size: 4,
    };
    const { user, unmount } = setup([message('a')], { a: picture }, key);
    await user.click(screen.getByRole('button', { name: /stall\.png.*tap to view/ }));
    const viewer = await screen.findByRole('dialog', { name: /stall\.png/ });
    expect(within(viewer).getByRole('img')).toHaveAttribute('src', 'blob:picture-1');
    expect(created[0].type).toBe('image/png');
    expect(new Uint8Array(await created[0].arrayBuffer())).toEqual(
      new Uint8Array([137, 80, 78, 71]),
    );
    unmount();
    expect(revoked).toEqual(['blob:picture-1']);
  });
});

describe('shared items in a message', () => {
  function Where() {
    const nav = useConsumerNavigation();
    return (
      <output aria-label="where">{JSON.stringify({ shop: nav.shop, target: nav.target })}</output>
    );
  }

  it.each([
    [
      'a product opens its outlet searching the product',
      {
        t: 'product',
        productId: 'p1',
        name: 'Sugar 1kg',
        price: 150,
        kioskId: 'org-1',
        kioskName: 'Duka',
      } as ChatPayload,
      'View',
      { shop: { outletId: 'org-1', search: 'Sugar 1kg' }, target: null },
    ],
    [
      'a stay opens its shared-item sheet',
      { t: 'experience', kind: 'stay', itemId: 'h1', name: 'Garden Cottage', price: 6500 },
      'View stay',
      { target: { kind: 'stay', id: 'h1' } },
    ],
    [
      'an experience opens its shared-item sheet',
      { t: 'experience', kind: 'event', itemId: 'e1', name: 'Safari walk', price: 1200 },
      'View experience',
      { target: { kind: 'event', id: 'e1' } },
    ],
  ] as const)('%s', async (_case, payload, button, place) => {
    const { user } = renderWithApp(
      <ConsumerNavigationProvider>
        <CartProvider>
          <PayloadView payload={payload} cryptoKey={null} mine={false} />
          <Where />
        </CartProvider>
      </ConsumerNavigationProvider>,
    );
    await user.click(screen.getByRole('button', { name: button }));
    expect(JSON.parse(screen.getByLabelText('where').textContent ?? '')).toMatchObject(place);
  });
});
