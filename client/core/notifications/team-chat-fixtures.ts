import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import type { TeamConversation, TeamMessage } from './team-chat-api';

// A small stand-in for the team-chat endpoints, shared by the tests of this folder.

export const CUSTOMER_ID = 'user-cynthia';
export const STAFF_ID = 'user-brian';

export const shopConversation: TeamConversation = {
  id: 'conv-shop',
  side: 'customer',
  kind: 'shop',
  kiosk: { id: 'k1', name: "Amina's Duka", outletCategory: 'kiosk', username: 'aminas' },
  customer: { fullName: 'Cynthia Mwangi', username: 'cynthia' },
  teamHandle: null,
  handler: null,
};

export const supportConversation: TeamConversation = {
  id: 'conv-support',
  side: 'customer',
  kind: 'support',
  kiosk: null,
  teamHandle: 'tawindo',
  handler: { name: 'Grace' },
};

export const outletCategories = [
  { id: 1, code: 'kiosk', name: 'Kiosk', icon: '🏪' },
  { id: 2, code: 'grocery', name: 'Grocery', icon: '🛒' },
];

export function serveOutletCategories() {
  server.use(
    http.get(`${TEST_API_BASE}/outlet-categories`, () =>
      HttpResponse.json({ data: outletCategories }),
    ),
  );
}

let clock = Date.parse('2026-03-02T09:00:00Z');

export function teamMessage(change: Partial<TeamMessage> & { id: string }): TeamMessage {
  clock += 60_000;
  return {
    kind: 'text',
    body: `Message ${change.id}`,
    senderUserId: STAFF_ID,
    senderName: 'Brian',
    fromTeam: true,
    replyToId: null,
    editedAt: null,
    deletedAt: null,
    createdAt: new Date(clock).toISOString(),
    ...change,
  };
}

interface Failure {
  status: number;
  detail?: string;
  errors?: string[];
}

/**
 * Serves one conversation and its messages. `fail` makes the next writes fail; `gate` holds
 * writes until released; `calls` records each write with its body.
 */
export function serveThread(
  conversation: TeamConversation,
  messages: TeamMessage[],
  viewer = { id: CUSTOMER_ID, name: 'Cynthia Mwangi', fromTeam: false },
) {
  const state = {
    messages: messages.map((m) => ({ ...m })),
    calls: [] as { method: string; path: string; body?: unknown }[],
    fail: null as Failure | null,
    gate: null as Promise<void> | null,
    reads: 0,
  };
  serveOutletCategories();
  const base = `${TEST_API_BASE}/chat/team/conversations/${conversation.id}`;
  const refuse = (failure: Failure) =>
    HttpResponse.json(
      { type: 'about:blank', title: 'Refused', ...failure },
      { status: failure.status },
    );
  const write = async (method: string, path: string, body?: unknown) => {
    state.calls.push({ method, path, body });
    if (state.gate) await state.gate;
    return state.fail;
  };
  server.use(
    http.get(base, () => HttpResponse.json({ data: conversation })),
    http.get(`${base}/messages`, () => HttpResponse.json({ data: state.messages })),
    http.post(`${base}/read`, () => {
      state.reads += 1;
      return HttpResponse.json({ data: { ok: true } });
    }),
    http.post(`${base}/messages`, async ({ request }) => {
      const body = (await request.json()) as { body: string; kind: string; replyToId?: string };
      const failure = await write('POST', 'messages', body);
      if (failure) return refuse(failure);
      const created = teamMessage({
        id: `m${state.messages.length + 100}`,
        body: body.body,
        kind: body.kind,
        replyToId: body.replyToId ?? null,
        senderUserId: viewer.id,
        senderName: viewer.name,
        fromTeam: viewer.fromTeam,
      });
      state.messages.push(created);
      return HttpResponse.json({ data: created }, { status: 201 });
    }),
    http.patch(`${base}/messages/:id`, async ({ params, request }) => {
      const body = (await request.json()) as { body: string };
      const failure = await write('PATCH', `messages/${String(params.id)}`, body);
      if (failure) return refuse(failure);
      const message = state.messages.find((m) => m.id === params.id);
      if (message) Object.assign(message, { body: body.body, editedAt: new Date().toISOString() });
      return HttpResponse.json({ data: message });
    }),
    http.delete(`${base}/messages/:id`, async ({ params }) => {
      const failure = await write('DELETE', `messages/${String(params.id)}`);
      if (failure) return refuse(failure);
      const message = state.messages.find((m) => m.id === params.id);
      if (message) message.deletedAt = new Date().toISOString();
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return state;
}
