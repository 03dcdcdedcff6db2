import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { serveNotifications } from '../core/notifications/notifications-fixtures';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { profileFor } from '../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../test/msw-server';
import { AgentFrame } from './agent-frame';

// Rendering the whole frame through the real providers is slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const empty = { data: [], meta: { pagination: { total: 0 } } };

function serveAgent(functions: string[], tracked: string[]) {
  server.use(
    http.get(`${TEST_API_BASE}/agent/profile`, () =>
      HttpResponse.json({ data: { code: 'AG-004', status: 'active', functions, isOnDuty: true } }),
    ),
    http.get(`${TEST_API_BASE}/agent/tracking-status`, () => {
      tracked.push('asked');
      return HttpResponse.json({ data: { active: true } });
    }),
    http.get(`${TEST_API_BASE}/agent/campaign/tasks`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/agent/agreement`, () =>
      HttpResponse.json({ data: { version: '1', accepted: true } }),
    ),
    http.get(`${TEST_API_BASE}/agent/identity`, () =>
      HttpResponse.json({ data: { verified: true, blocked: false } }),
    ),
    http.get(`${TEST_API_BASE}/agent/dashboard`, () =>
      HttpResponse.json({ data: { today: { earnings: 0, pickups: 0, deliveries: 0 } } }),
    ),
    http.get(`${TEST_API_BASE}/wallets/me`, () => HttpResponse.json({ data: { available: 0 } })),
    http.get(`${TEST_API_BASE}/agent/assignments`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/agent/shop-runs/available`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/agent/hq-deliveries/available`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/agent/deal-deliveries/available`, () =>
      HttpResponse.json({
        data: [
          {
            id: 'd1',
            status: 'ready',
            earning: 180,
            code: 'DL-1',
            deal: { title: 'Iced tea jug' },
            outlet: { name: 'Sarit' },
          },
        ],
        meta: { pagination: { total: 1 } },
      }),
    ),
  );
}

describe('the field agent frame', () => {
  it('gives a sales-only agent Tasks, Earnings and Grow, opens on Grow and reports no position', async () => {
    const tracked: string[] = [];
    serveAgent(['sales'], tracked);
    serveNotifications([]);
    renderSignedIn(<AgentFrame />, profileFor('ground_agent'));
    const tabs = await screen.findByRole('navigation', { name: 'Agent sections' });
    expect(
      within(tabs)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Tasks', 'Earnings', 'Grow']);
    expect(within(tabs).getByRole('button', { name: 'Grow' })).toHaveAttribute('aria-current');
    expect(screen.queryByRole('button', { name: /On duty|Off duty/ })).not.toBeInTheDocument();
    expect(tracked).toEqual([]);
  });

  it('says why a take failed and stays on Home', async () => {
    serveAgent(['delivery'], []);
    serveNotifications([]);
    server.use(
      http.post(`${TEST_API_BASE}/agent/deal-deliveries/d1/claim`, () =>
        HttpResponse.json(
          { status: 409, title: 'Conflict', detail: 'Another rider has taken this run.' },
          { status: 409, headers: { 'Content-Type': 'application/problem+json' } },
        ),
      ),
    );
    const { user } = renderSignedIn(<AgentFrame />, profileFor('ground_agent'));
    await user.click(await screen.findByRole('button', { name: 'Take this run' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Another rider has taken this run.');
    expect(screen.getByRole('button', { name: 'Take this run' })).toBeEnabled();
    expect(screen.getByText('New job offers')).toBeInTheDocument();
  });
});
