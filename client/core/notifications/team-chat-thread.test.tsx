import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { renderWithApp } from '../../test/render-with-app';
import type { ProductCard } from './product-card';
import type { TeamConversation } from './team-chat-api';
import {
  CUSTOMER_ID,
  serveThread,
  shopConversation,
  STAFF_ID,
  supportConversation,
  teamMessage,
} from './team-chat-fixtures';
import { TeamChatThreadView, type TeamChatThreadProps } from './team-chat-thread';

function renderThread(
  props: Partial<TeamChatThreadProps> & { conversation?: TeamConversation } = {},
  viewerId = CUSTOMER_ID,
) {
  return renderWithApp(
    <TeamChatThreadView
      conversation={props.conversation ?? shopConversation}
      onBack={() => {}}
      viewerId={viewerId}
      {...props}
    />,
  );
}

const field = () => screen.getByRole('textbox', { name: 'Message' });
const sendButton = () => screen.getByRole('button', { name: /^(Send|Save)$/ });
const bubbleOf = (text: string) =>
  screen.getByText(text).closest('[data-testid="message-bubble"]') as HTMLElement;

function deferred() {
  let release = () => {};
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

describe('team-chat composer', () => {
  it('sends trimmed text, shows "…" while sending and empties the field', async () => {
    const platform = serveThread(shopConversation, [teamMessage({ id: 'm1' })]);
    const { user } = renderThread();
    await screen.findByText('Message m1');

    expect(sendButton()).toBeDisabled();
    expect(sendButton()).toHaveTextContent('➤');
    await user.type(field(), '   ');
    expect(sendButton()).toBeDisabled();

    const gate = deferred();
    platform.gate = gate.promise;
    await user.type(field(), 'Do you have unga?{Enter}');
    expect(field()).toHaveValue('');
    expect(sendButton()).toHaveTextContent('…');
    expect(sendButton()).toBeDisabled();

    gate.release();
    expect(await screen.findByText('Do you have unga?')).toBeInTheDocument();
    await waitFor(() => expect(sendButton()).toHaveTextContent('➤'));
    expect(platform.calls).toEqual([
      { method: 'POST', path: 'messages', body: { body: 'Do you have unga?', kind: 'text' } },
    ]);
  });

  it('replies with a quote, and the reply can be cancelled', async () => {
    const platform = serveThread(shopConversation, [
      teamMessage({ id: 'm1', body: 'We open at 7' }),
    ]);
    const { user } = renderThread();
    await screen.findByText('We open at 7');
    fireEvent.contextMenu(bubbleOf('We open at 7'));
    await user.click(
      within(screen.getByRole('dialog', { name: 'Message' })).getByRole('button', {
        name: /Reply/,
      }),
    );

    expect(screen.getByText('Brian')).toBeInTheDocument();
    expect(screen.getByText(/Replying to/)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Cancel reply' }));
    expect(screen.queryByText(/Replying to/)).not.toBeInTheDocument();

    fireEvent.contextMenu(bubbleOf('We open at 7'));
    await user.click(screen.getByRole('button', { name: /Reply/ }));
    await user.type(field(), 'Thanks!{Enter}');
    await screen.findByText('Thanks!');
    expect(platform.calls[0].body).toEqual({ body: 'Thanks!', kind: 'text', replyToId: 'm1' });
    // The sent reply quotes the message; the preview is gone.
    const quote = within(bubbleOf('Thanks!')).getByRole('button');
    expect(quote).toHaveTextContent('BrianWe open at 7');
    expect(screen.queryByText(/Replying to/)).not.toBeInTheDocument();
  });

  it('edits an own text message; "cancel" leaves editing and empties the field', async () => {
    const own = teamMessage({ id: 'm1', body: 'Helo', senderUserId: CUSTOMER_ID, fromTeam: false });
    const platform = serveThread(shopConversation, [own]);
    const { user } = renderThread();
    await screen.findByText('Helo');
    fireEvent.contextMenu(bubbleOf('Helo'));
    await user.click(screen.getByRole('button', { name: /Edit message/ }));

    expect(screen.getByText(/Editing your message/)).toBeInTheDocument();
    expect(field()).toHaveValue('Helo');
    expect(sendButton()).toHaveTextContent('✓');
    await user.click(screen.getByRole('button', { name: 'cancel' }));
    expect(field()).toHaveValue('');
    expect(screen.queryByText(/Editing your message/)).not.toBeInTheDocument();

    fireEvent.contextMenu(bubbleOf('Helo'));
    await user.click(screen.getByRole('button', { name: /Edit message/ }));
    await user.clear(field());
    await user.type(field(), 'Hello{Enter}');
    expect(await screen.findByText('Hello')).toBeInTheDocument();
    expect(within(bubbleOf('Hello')).getByText('edited')).toBeInTheDocument();
    expect(platform.calls).toEqual([
      { method: 'PATCH', path: 'messages/m1', body: { body: 'Hello' } },
    ]);
  });

  it('shows the first validation error and gives the typed words back', async () => {
    const platform = serveThread(shopConversation, []);
    platform.fail = { status: 422, detail: 'Invalid', errors: ['Message is too long'] };
    const { user } = renderThread();
    await screen.findByText('No messages yet.');
    await user.type(field(), 'Hello there{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Message is too long');
    expect(field()).toHaveValue('Hello there');
  });
});

describe('closed conversations', () => {
  it('offers "Start a new chat" on 409 when a restart is possible', async () => {
    const platform = serveThread(supportConversation, []);
    platform.fail = { status: 409, detail: 'This conversation is closed.' };
    const onRestart = vi.fn();
    const { user } = renderThread({ conversation: supportConversation, onRestart });
    await screen.findByText('Tell us what you need help with — an admin will reply here.');

    await user.type(field(), 'Hello?{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('This conversation is closed.');
    expect(screen.queryByRole('textbox', { name: 'Message' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Start a new chat' }));
    expect(onRestart).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('keeps the composer on 409 when the caller cannot restart', async () => {
    const platform = serveThread(shopConversation, []);
    platform.fail = { status: 409, detail: 'This conversation is closed.' };
    const { user } = renderThread();
    await screen.findByText('No messages yet.');
    await user.type(field(), 'Hello?{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('This conversation is closed.');
    expect(field()).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Start a new chat' })).not.toBeInTheDocument();
  });
});

describe('message actions', () => {
  afterEach(() => vi.useRealTimers());

  it('opens the actions after a 500 ms hold, not after 400 ms', async () => {
    serveThread(shopConversation, [teamMessage({ id: 'm1' })]);
    renderThread();
    await screen.findByText('Message m1');
    const bubble = bubbleOf('Message m1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });

    fireEvent.pointerDown(bubble, { pointerType: 'touch', clientX: 5, clientY: 5 });
    act(() => vi.advanceTimersByTime(400));
    fireEvent.pointerUp(bubble);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('dialog', { name: 'Message' })).not.toBeInTheDocument();

    fireEvent.pointerDown(bubble, { pointerType: 'touch', clientX: 5, clientY: 5 });
    act(() => vi.advanceTimersByTime(500));
    expect(screen.getByRole('dialog', { name: 'Message' })).toBeInTheDocument();
  });

  it('offers delete only for own messages and nothing for system or deleted ones', async () => {
    const platform = serveThread(shopConversation, [
      teamMessage({ id: 'm1', body: 'Mine', senderUserId: CUSTOMER_ID, fromTeam: false }),
      teamMessage({ id: 'm2', body: 'Theirs' }),
      teamMessage({ id: 'm3', body: 'Brian joined the chat', kind: 'system' }),
      teamMessage({ id: 'm4', body: 'gone', deletedAt: '2026-03-02T10:00:00Z' }),
    ]);
    const { user } = renderThread();
    await screen.findByText('Mine');

    fireEvent.contextMenu(bubbleOf('Theirs'));
    expect(screen.queryByRole('button', { name: /Delete for everyone/ })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Edit message/ })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Close' }));

    fireEvent.contextMenu(screen.getByText('Brian joined the chat'));
    fireEvent.contextMenu(bubbleOf('This message was deleted'));
    expect(screen.queryByRole('dialog', { name: 'Message' })).not.toBeInTheDocument();

    fireEvent.contextMenu(bubbleOf('Mine'));
    expect(
      screen.getByText('Everyone in this thread sees that a message was deleted.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Delete for everyone/ }));
    expect(await screen.findByText('You deleted this message')).toBeInTheDocument();
    expect(platform.calls).toEqual([{ method: 'DELETE', path: 'messages/m1', body: undefined }]);
  });
});

describe('thread contents', () => {
  const card: ProductCard = {
    productId: 'p1',
    name: 'Unga 2kg',
    price: 1800,
    imageUrl: null,
    kioskId: 'k1',
    kioskName: "Amina's Duka",
    outletCategory: 'kiosk',
  };

  it('shows product cards, adds one to the cart once, and shows a broken card as its text', async () => {
    serveThread(shopConversation, [
      teamMessage({ id: 'm1', kind: 'product', body: JSON.stringify(card) }),
      teamMessage({ id: 'm2', kind: 'product', body: '{"name": "Sugar"' }),
    ]);
    const onAddProduct = vi.fn();
    const { user } = renderThread({ onAddProduct });

    expect(await screen.findByText('Unga 2kg')).toBeInTheDocument();
    expect(screen.getByText('KES 1,800')).toBeInTheDocument();
    expect(screen.getByText('{"name": "Sugar"')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Add to cart & order' }));
    expect(onAddProduct).toHaveBeenCalledWith(card);
    expect(screen.getByRole('button', { name: 'Added to cart' })).toBeDisabled();
  });

  it('marks the thread read when messages arrive and renders bodies as text', async () => {
    const platform = serveThread(shopConversation, [
      teamMessage({ id: 'm1', body: '<img src=x onerror=alert(1)>\nsecond line' }),
    ]);
    renderThread();
    const text = await screen.findByText(/second line/);
    expect(text.textContent).toBe('<img src=x onerror=alert(1)>\nsecond line');
    expect(document.querySelector('img[src="x"]')).toBeNull();
    await waitFor(() => expect(platform.reads).toBe(1));
    expect(screen.getByText("Brian · 🏪 Amina's Duka · Kiosk")).toBeInTheDocument();
  });

  it('lets the staff side send a product from its inventory', async () => {
    const staffSide = { ...shopConversation, side: 'team' };
    const platform = serveThread(staffSide, [], { id: STAFF_ID, name: 'Brian', fromTeam: true });
    const { server } = await import('../../test/msw-server');
    const { http, HttpResponse } = await import('msw');
    server.use(
      http.get('http://api.test/v1/kiosk/inventory/local', () =>
        HttpResponse.json({
          data: [
            { id: 'p1', name: 'Unga 2kg', price: '1800', imageUrl: null },
            { id: 'p2', name: 'Sugar 1kg', price: 165, imageUrl: null },
          ],
        }),
      ),
    );
    const { user } = renderThread({ conversation: staffSide }, STAFF_ID);
    await screen.findByText('No messages yet.');

    await user.click(screen.getByRole('button', { name: 'Send a product from your inventory' }));
    const sheet = screen.getByRole('dialog', { name: 'Send a product' });
    await user.type(within(sheet).getByRole('searchbox'), '  UNGA ');
    await waitFor(() => expect(within(sheet).queryByText('Sugar 1kg')).not.toBeInTheDocument());
    await user.click(within(sheet).getByRole('button', { name: 'Send Unga 2kg' }));

    expect(await screen.findByText('KES 1,800')).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Send a product' })).not.toBeInTheDocument();
    const sent = platform.calls[0].body as { kind: string; body: string };
    expect(sent.kind).toBe('product');
    expect(JSON.parse(sent.body)).toEqual(card);
  });
});
