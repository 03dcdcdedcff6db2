import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { profileFor } from '../session/session-fixtures';
import { renderSignedIn } from './render-signed-in';
import { SupportScreen } from './support-screen';
import { serveThread, supportConversation } from './team-chat-fixtures';

const articles = [
  {
    slug: 'pay',
    title: 'Paying with M-Pesa',
    body: 'Open the till.\nEnter the amount.\nConfirm <b>now</b>.',
  },
  { slug: 'pin', title: 'Changing your PIN', body: 'Go to Settings.' },
];

function serveDocs(searches: string[] = []) {
  server.use(
    http.get(`${TEST_API_BASE}/support/docs`, ({ request }) => {
      const search = new URL(request.url).searchParams.get('search');
      searches.push(search ?? '');
      const found = search
        ? articles.filter((a) => a.title.toLowerCase().includes(search.toLowerCase()))
        : articles;
      return HttpResponse.json({ data: found });
    }),
  );
  return searches;
}

const customer = profileFor('consumer', { id: 'user-cynthia', fullName: 'Cynthia Mwangi' });

describe('support screen', () => {
  it('links the three channels from the deployment settings', async () => {
    serveDocs();
    renderSignedIn(<SupportScreen />, customer);
    expect(screen.getByRole('link', { name: /WhatsApp us/ })).toHaveAttribute(
      'href',
      'https://wa.me/254711082000?text=Hi%20Tawindo%20support%2C%20',
    );
    expect(screen.getByRole('link', { name: /Call us/ })).toHaveAttribute(
      'href',
      'tel:+254207654000',
    );
    expect(screen.getByRole('link', { name: /Email us/ })).toHaveAttribute(
      'href',
      'mailto:support@tawindo.co.ke',
    );
    expect(screen.getByRole('link', { name: /Call us/ })).toHaveTextContent('+254 20 765 4000');
  });

  it('says so when the support chat cannot be opened', async () => {
    serveDocs();
    server.use(
      http.post(`${TEST_API_BASE}/chat/team/support`, () =>
        HttpResponse.json({ type: 'about:blank', title: 'Down', status: 503 }, { status: 503 }),
      ),
    );
    const { user } = renderSignedIn(<SupportScreen />, customer);
    await user.click(screen.getByRole('button', { name: /Chat with Tawindo/ }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "Couldn't open the support chat — try again or use a channel below.",
    );
  });

  it('opens the support chat and, when it is closed, a fresh one', async () => {
    serveDocs();
    const fresh = { ...supportConversation, id: 'conv-support-2', handler: null };
    const opened: string[] = [];
    server.use(
      http.post(`${TEST_API_BASE}/chat/team/support`, () => {
        const next = opened.length === 0 ? supportConversation : fresh;
        opened.push(next.id);
        return HttpResponse.json({ data: next });
      }),
    );
    const closed = serveThread(supportConversation, []);
    closed.fail = { status: 409, detail: 'This conversation is closed.' };
    serveThread(fresh, []);
    const { user } = renderSignedIn(<SupportScreen />, customer);

    await user.click(screen.getByRole('button', { name: /Chat with Tawindo/ }));
    expect(await screen.findByText('@tawindo · with Grace')).toBeInTheDocument();
    await user.type(screen.getByRole('textbox', { name: 'Message' }), 'Hello?{Enter}');
    await user.click(await screen.findByRole('button', { name: 'Start a new chat' }));

    await waitFor(() => expect(opened).toEqual(['conv-support', 'conv-support-2']));
    expect(await screen.findByText('@tawindo')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Message' })).toHaveValue('');
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});

describe('help centre', () => {
  it('searches the articles and opens one with its line breaks, as text', async () => {
    const searches = serveDocs();
    const { user } = renderSignedIn(<SupportScreen />, customer);
    expect(await screen.findByText('Changing your PIN')).toBeInTheDocument();

    await user.type(screen.getByRole('searchbox', { name: 'Search help…' }), 'paying');
    await waitFor(() => expect(screen.queryByText('Changing your PIN')).not.toBeInTheDocument());
    expect(searches).toContain('paying');

    await user.click(screen.getByRole('button', { name: /Paying with M-Pesa/ }));
    const sheet = screen.getByRole('dialog', { name: 'Paying with M-Pesa' });
    const body = within(sheet).getByText(/Confirm/);
    expect(body.textContent).toBe('Open the till.\nEnter the amount.\nConfirm <b>now</b>.');
    expect(sheet.querySelector('b')).toBeNull();

    await user.click(within(sheet).getByRole('button', { name: 'Close' }));
    await user.clear(screen.getByRole('searchbox', { name: 'Search help…' }));
    await user.type(screen.getByRole('searchbox', { name: 'Search help…' }), 'nothing like it');
    expect(await screen.findByText('No articles found.')).toBeInTheDocument();
  });
});
