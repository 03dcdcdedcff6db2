import type { ReactElement } from 'react';
import { TEST_API_BASE } from '../../test/msw-server';
import { createTestQueryClient, renderWithApp } from '../../test/render-with-app';
import { ApiClient } from '../api/api-client';
import { SessionProvider } from '../session/session-context';
import { profileFor, serveMe, storeSession, tokenPair } from '../session/session-fixtures';
import type { Profile } from '../session/session-types';

/** Renders `ui` for a signed-in user whose profile the session already holds. */
export function renderSignedIn(ui: ReactElement, profile: Profile = profileFor('kiosk_owner')) {
  storeSession(tokenPair('ur-test'), { userRoleId: 'ur-test', profile });
  serveMe(profile);
  const api = new ApiClient(TEST_API_BASE);
  const queryClient = createTestQueryClient();
  return renderWithApp(
    <SessionProvider client={api} queryClient={queryClient}>
      {ui}
    </SessionProvider>,
    { api, queryClient },
  );
}
