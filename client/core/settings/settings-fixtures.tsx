import { http, HttpResponse, type JsonBodyType } from 'msw';
import type { ReactElement } from 'react';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { createTestQueryClient, renderWithApp } from '../../test/render-with-app';
import { ApiClient } from '../api/api-client';
import { SessionProvider } from '../session/session-context';
import { profileFor, storeSession, tokenPair } from '../session/session-fixtures';
import type { Profile } from '../session/session-types';
import type { DeviceRecord, NotificationPrefs } from './settings-api';

// A signed-in user and a small stand-in of the platform's settings endpoints for the tests.

export const API = TEST_API_BASE;

export interface Call {
  method: string;
  path: string;
  body: unknown;
}

export function problem(status: number, detail: string, errors?: string[]) {
  return HttpResponse.json(
    { type: 'about:blank', title: 'Refused', status, detail, ...(errors ? { errors } : {}) },
    { status },
  );
}

export const minutesAgo = (minutes: number) =>
  new Date(Date.now() - minutes * 60_000).toISOString();

export interface SettingsState {
  profile: Profile;
  prefs: NotificationPrefs;
  devices: DeviceRecord[];
  username: string | null;
  addresses: unknown[];
}

/** Serves the settings reads from `state` and records every write in `calls`. */
export function serveSettings(initial: Partial<SettingsState> = {}) {
  const state: SettingsState = {
    profile: profileFor('consumer'),
    prefs: { in_app: true, push: true, sms: true },
    devices: [{ id: 's-me', label: 'Windows PC (app)', current: true, lastSeenAt: minutesAgo(0) }],
    username: 'cynthia',
    addresses: [],
    ...initial,
  };
  const calls: Call[] = [];
  const record = async (request: Request) => {
    const text = request.headers.get('Content-Type')?.includes('json') ? await request.text() : '';
    calls.push({
      method: request.method,
      path: new URL(request.url).pathname.replace('/v1', ''),
      body: text ? (JSON.parse(text) as unknown) : undefined,
    });
  };
  const data = (value: JsonBodyType) => HttpResponse.json({ data: value });
  server.use(
    http.get(`${API}/me`, () => data(state.profile as JsonBodyType)),
    http.get(`${API}/me/notification-prefs`, () => data({ ...state.prefs })),
    http.put(`${API}/me/notification-prefs`, async ({ request }) => {
      await record(request);
      state.prefs = { ...state.prefs, ...(calls.at(-1)!.body as Partial<NotificationPrefs>) };
      return data({ ...state.prefs });
    }),
    http.get(`${API}/me/devices`, () => data({ devices: state.devices })),
    http.get(`${API}/consumer/profile`, () => data({ username: state.username })),
    http.get(`${API}/kiosk/me`, () => data({ username: state.username })),
    http.get(`${API}/consumer/addresses`, () => data(state.addresses as JsonBodyType)),
    http.post(`${API}/auth/logout`, async ({ request }) => {
      await record(request);
      return data({ signedOut: true });
    }),
  );
  /** Answers a write with `reply` (data, or a whole response) after recording it. */
  const write = (
    method: 'post' | 'put' | 'patch' | 'delete',
    path: string,
    reply: (body: unknown) => JsonBodyType | Response,
  ) =>
    server.use(
      http[method](`${API}${path}`, async ({ request }) => {
        await record(request);
        const answer = reply(calls.at(-1)!.body);
        return answer instanceof Response ? answer : data(answer);
      }),
    );
  return { state, calls, write };
}

/** Renders `ui` for a user whose stored session the session provider restores at once. */
export function renderSignedIn(ui: ReactElement, profile: Profile) {
  storeSession(tokenPair('ur-test'), { userRoleId: 'ur-test', profile });
  const api = new ApiClient(TEST_API_BASE);
  const queryClient = createTestQueryClient();
  return renderWithApp(
    <SessionProvider client={api} queryClient={queryClient}>
      {ui}
    </SessionProvider>,
    { api, queryClient },
  );
}

export { profileFor };
