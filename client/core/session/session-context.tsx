import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { ApiClientProvider } from '../api/api-context';
import { ApiClient, type DeviceIdentity } from '../api/api-client';
import { createQueryClient } from '../api/query';
import { API_BASE_URL } from '../config';
import { buildDeviceIdentity } from './device-identity';
import { SessionStore, type SessionState } from './session-store';
import type { Credentials, LoginAnswer, Profile } from './session-types';

export interface Session {
  client: ApiClient;
  profile: Profile | null;
  role: string | null;
  ready: boolean;
  authenticated: boolean;
  otherDevices: number | null;
  login(credentials: Credentials): Promise<LoginAnswer | undefined>;
  logout(): Promise<void>;
  refreshProfile(): Promise<void>;
  dismissOtherDevices(): void;
  signOutOtherDevices(): Promise<number | undefined>;
}

const SessionContext = createContext<SessionStore | null>(null);

interface SessionProviderProps {
  /** The device identity; built from this device when not given. */
  device?: DeviceIdentity;
  /** An existing client and cache, for tests and hosts that make their own. */
  client?: ApiClient;
  queryClient?: QueryClient;
  children: ReactNode;
}

/**
 * Creates the one API client and query cache of the running application, restores the stored
 * session and gives every view the client, the profile and the session operations.
 */
export function SessionProvider({ device, client, queryClient, children }: SessionProviderProps) {
  const [store] = useState(() => {
    const api = client ?? new ApiClient(API_BASE_URL);
    if (!client || device) api.setDevice(device ?? buildDeviceIdentity());
    return new SessionStore(api, queryClient ?? createQueryClient());
  });
  useEffect(() => store.start(), [store]);
  return (
    <SessionContext.Provider value={store}>
      <ApiClientProvider client={store.client}>
        <QueryClientProvider client={store.queryClient}>{children}</QueryClientProvider>
      </ApiClientProvider>
    </SessionContext.Provider>
  );
}

export function useSession(): Session {
  const store = useContext(SessionContext);
  if (!store) throw new Error('useSession needs a SessionProvider');
  const state: SessionState = useSyncExternalStore(store.subscribe, store.getState);
  return {
    client: store.client,
    ...state,
    authenticated: state.profile !== null,
    login: store.login,
    logout: store.logout,
    refreshProfile: store.refreshProfile,
    dismissOtherDevices: store.dismissOtherDevices,
    signOutOtherDevices: store.signOutOtherDevices,
  };
}
