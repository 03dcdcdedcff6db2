import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import type { AppNotification } from './notifications-api';

// Shared by the tests of this folder: a small stand-in for the notifications endpoints.

const START = Date.parse('2026-03-02T12:00:00Z');

/** `unread` unread and `read` read notices, newest first, n1 the newest. */
export function notices(unread: number, read = 0): AppNotification[] {
  return Array.from({ length: unread + read }, (_, index) => ({
    id: `n${index + 1}`,
    title: `Notice ${index + 1}`,
    body: `Body ${index + 1}`,
    type: 'system',
    referenceType: null,
    referenceId: null,
    readAt: index < unread ? null : '2026-03-01T00:00:00Z',
    createdAt: new Date(START - index * 60_000).toISOString(),
  }));
}

/** Answers the notifications endpoints from a list it keeps; `calls` records every change. */
export function serveNotifications(initial: AppNotification[]) {
  const state = {
    items: initial.map((item) => ({ ...item })),
    calls: [] as string[],
    /** While set, change requests wait for it before they answer. */
    gate: null as Promise<void> | null,
  };
  const unreadCount = () => state.items.filter((n) => !n.readAt).length;
  const wait = async () => {
    if (state.gate) await state.gate;
  };
  server.use(
    http.get(`${TEST_API_BASE}/notifications`, ({ request }) => {
      const query = new URL(request.url).searchParams;
      const limit = Number(query.get('limit') ?? 20);
      const list = state.items
        .filter((n) => query.get('unread') !== 'true' || !n.readAt)
        .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
      return HttpResponse.json({
        data: list.slice(0, limit),
        unreadCount: unreadCount(),
        meta: { pagination: { total: list.length } },
      });
    }),
    http.post(`${TEST_API_BASE}/notifications/read-all`, async () => {
      state.calls.push('read-all');
      await wait();
      for (const n of state.items) n.readAt ??= new Date().toISOString();
      return HttpResponse.json({ data: { ok: true } });
    }),
    http.post(`${TEST_API_BASE}/notifications/:id/read`, async ({ params }) => {
      state.calls.push(`read ${String(params.id)}`);
      await wait();
      const item = state.items.find((n) => n.id === params.id);
      if (item) item.readAt ??= new Date().toISOString();
      return HttpResponse.json({ data: { ok: true } });
    }),
    http.delete(`${TEST_API_BASE}/notifications/:id`, async ({ params }) => {
      state.calls.push(`delete ${String(params.id)}`);
      await wait();
      state.items = state.items.filter((n) => n.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
    http.delete(`${TEST_API_BASE}/notifications`, async ({ request }) => {
      const scope = new URL(request.url).searchParams.get('scope');
      state.calls.push(`delete scope=${scope}`);
      await wait();
      if (scope === 'read') state.items = state.items.filter((n) => !n.readAt);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return state;
}
