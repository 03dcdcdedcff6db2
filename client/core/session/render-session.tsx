import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { ApiClient } from '../api/api-client';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { createTestQueryClient, renderWithApp } from '../../test/render-with-app';
import { RoleRouter } from './role-routing';
import { SessionProvider } from './session-context';

/** The whole signed-in/signed-out application as the session routes it, for component tests. */
export function renderSession() {
  // Reads the phone input and the consumer view make on their own.
  server.use(
    http.get(`${TEST_API_BASE}/geo/countries`, () =>
      HttpResponse.json({ data: [{ code: 'KE', name: 'Kenya', phoneCode: '+254' }] }),
    ),
    http.get(`${TEST_API_BASE}/public/intl/currencies`, () =>
      HttpResponse.json({ data: { currencies: [] } }),
    ),
  );
  const api = new ApiClient(TEST_API_BASE);
  const queryClient = createTestQueryClient();
  return renderWithApp(
    <SessionProvider client={api} queryClient={queryClient}>
      <RoleRouter />
    </SessionProvider>,
    { api, queryClient },
  );
}

/** A role view's heading; role views load on first use, which can take a while on a busy machine. */
export function findRoleView(heading: string): Promise<HTMLElement> {
  return screen.findByRole('heading', { name: heading }, { timeout: 5000 });
}
