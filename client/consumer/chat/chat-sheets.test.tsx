import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { DisappearingSheet, MembersSheet, StorageSheet } from './chat-sheets';

const url = (path: string) => `${TEST_API_BASE}${path}`;

function autoDelete(answer: Record<string, unknown>) {
  const puts: unknown[] = [];
  server.use(
    http.get(url('/chat/auto-delete'), () => HttpResponse.json({ data: answer })),
    http.put(url('/chat/auto-delete'), async ({ request }) => {
      puts.push(await request.json());
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return puts;
}

describe('disappearing messages', () => {
  it('marks the default a chat follows and sets the chat’s own timer', async () => {
    const puts = autoDelete({ defaultHours: 24, conversationHours: null, effectiveHours: 24 });
    const onClose = vi.fn();
    const { user } = renderWithApp(
      <DisappearingSheet
        conversation={{ id: 'c1', peerName: 'Mercy Wanjiku' }}
        onClose={onClose}
      />,
    );
    expect(await screen.findByText('Following your account default (1 day).')).toBeInTheDocument();
    expect(screen.getByText(/Messages YOU send to Mercy delete themselves/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /After 1 day/ })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    await user.click(screen.getByRole('button', { name: /After 1 week/ }));
    expect(puts).toEqual([{ hours: 168, conversationId: 'c1' }]);
    expect(onClose).toHaveBeenCalled();
  });

  it('sets the default for every chat when asked, and keeps the sheet open on a refusal', async () => {
    const puts = autoDelete({ defaultHours: 0 });
    const { user } = renderWithApp(<DisappearingSheet onClose={() => {}} />);
    expect(screen.queryByText(/Following your account default/)).toBeNull();
    await user.click(
      screen.getByRole('checkbox', {
        name: 'Apply to every chat, including ones I set separately',
      }),
    );
    await user.click(await screen.findByRole('button', { name: /After 6 hours/ }));
    expect(puts).toEqual([{ hours: 6, applyToAll: true }]);

    server.use(
      http.put(url('/chat/auto-delete'), () =>
        HttpResponse.json(
          { title: 'Invalid', status: 422, errors: ['Choose how long messages stay.'] },
          { status: 422 },
        ),
      ),
    );
    await user.click(screen.getByRole('button', { name: /After 1 hour/ }));
    expect(await screen.findByText('Choose how long messages stay.')).toBeInTheDocument();
  });
});

describe('chat storage', () => {
  it('shows the allowance and shows a purchase’s instructions', async () => {
    server.use(
      http.get(url('/chat/status'), () =>
        HttpResponse.json({
          data: {
            usedBytes: 5 * 1_048_576,
            storageLimitBytes: 100 * 1_048_576,
            freeMb: 100,
            extraMb: 0,
            mediaMaxMb: 10,
            mediaMaxBytes: 10 * 1_048_576,
            mediaMaxMbSubscribed: 50,
            subscribed: false,
            plans: [
              {
                id: 'plus',
                name: 'Chat Plus',
                extraMb: 1024,
                billingPeriod: 'monthly',
                description: 'More room for photos',
                price: 99,
              },
            ],
          },
        }),
      ),
      http.post(url('/chat/subscribe'), () =>
        HttpResponse.json({ data: { instructions: 'Approve the M-Pesa prompt on 0712…' } }),
      ),
    );
    const { user } = renderWithApp(<StorageSheet onClose={() => {}} />);
    expect(await screen.findByText('5.0 MB used of 100 MB')).toBeInTheDocument();
    expect(
      screen.getByText(
        'Free allowance: 100 MB. Chats, group chats and Drive files all share this space — deleting frees it. Files up to 10 MB (50 MB with a subscription).',
      ),
    ).toBeInTheDocument();
    const plan = screen.getByRole('listitem');
    expect(plan).toHaveTextContent('+1024 MB · files up to 50 MB · monthly');
    await user.click(within(plan).getByRole('button', { name: 'Buy' }));
    expect(await screen.findByText('Approve the M-Pesa prompt on 0712…')).toBeInTheDocument();
  });
});

describe('group members', () => {
  it('lets an admin change active members’ roles and shows who invited whom', async () => {
    const roles: unknown[] = [];
    server.use(
      http.get(url('/chat/groups/g1/members'), () =>
        HttpResponse.json({
          data: {
            memberCount: 2,
            myRole: 'admin',
            members: [
              {
                userId: 'me',
                fullName: 'Cynthia Achieng',
                isMe: true,
                role: 'admin',
                status: 'active',
                joinedAt: '2026-12-01T08:00:00Z',
              },
              {
                userId: 'u2',
                fullName: 'Peter Kamau',
                isMe: false,
                role: 'member',
                status: 'active',
                joinedAt: '2026-12-02T08:00:00Z',
                invitedBy: { fullName: 'Cynthia Achieng' },
              },
              {
                userId: 'u3',
                fullName: 'Mercy Wanjiku',
                isMe: false,
                role: 'member',
                status: 'invited',
                invitedAt: '2026-12-03T08:00:00Z',
                invitedBy: { fullName: 'Peter Kamau' },
              },
            ],
          },
        }),
      ),
      http.post(url('/chat/groups/g1/members/u2/role'), async ({ request }) => {
        roles.push(await request.json());
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const { user } = renderWithApp(<MembersSheet groupId="g1" onClose={() => {}} />);
    expect(await screen.findByText('2 members · you administer this group')).toBeInTheDocument();
    const [me, peter, mercy] = screen.getAllByRole('listitem');
    expect(me).toHaveTextContent('Cynthia Achieng (you)');
    expect(me).toHaveTextContent('started the group');
    expect(within(me).getByRole('button', { name: 'Step down' })).toBeInTheDocument();
    expect(mercy).toHaveTextContent(/invited.*Invited .* · by Peter/);
    expect(within(mercy).queryByRole('button')).toBeNull();
    await user.click(within(peter).getByRole('button', { name: 'Make admin' }));
    expect(roles).toEqual([{ role: 'admin' }]);
  });
});
