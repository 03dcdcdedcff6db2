import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement, ReactNode } from 'react';
import { ApiClient } from '../core/api/api-client';
import { ApiClientProvider } from '../core/api/api-context';
import { createQueryClient } from '../core/api/query';
import { TEST_API_BASE } from './msw-server';

export interface AppOptions {
  api?: ApiClient;
  queryClient?: QueryClient;
}

/** A fresh query cache with the app's policy, except that failed reads are not retried. */
export function createTestQueryClient(): QueryClient {
  const queryClient = createQueryClient();
  const defaults = queryClient.getDefaultOptions();
  queryClient.setDefaultOptions({
    ...defaults,
    queries: { ...defaults.queries, retry: false },
    mutations: { ...defaults.mutations, retry: false },
  });
  return queryClient;
}

/** Renders `ui` inside the real providers: the query cache and an API client on TEST_API_BASE. */
export function renderWithApp(ui: ReactElement, options: AppOptions = {}) {
  const api = options.api ?? new ApiClient(TEST_API_BASE);
  const queryClient = options.queryClient ?? createTestQueryClient();
  const user = userEvent.setup();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>
      <ApiClientProvider client={api}>{children}</ApiClientProvider>
    </QueryClientProvider>
  );
  return { ...render(ui, { wrapper }), api, queryClient, user };
}
