import { defineConfig } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { CLIENT_PORT, CLIENT_URL, SANDBOX_PORT, SANDBOX_URL } from './e2e-settings';

const repositoryRoot = fileURLToPath(new URL('..', import.meta.url));
// The client is built before the run (scripts/test-e2e.sh); a separate build folder may be named.
const clientDist = process.env.TAWINDO_E2E_CLIENT_DIST;

export default defineConfig({
  testDir: './browser',
  // Another run on the same machine may name its own folder for traces and screenshots.
  outputDir: process.env.TAWINDO_E2E_OUTPUT ?? '../test-results',
  testMatch: '**/*.test.ts',
  fullyParallel: false,
  // Every test resets the one sandbox, so tests run one after the other.
  workers: 1,
  retries: process.env.CI ? 1 : 0,
  // Generous: the slow PIN hashing of the sandbox shares two cores with the browser.
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [['list']],
  use: {
    baseURL: CLIENT_URL,
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 860 },
    trace: 'retain-on-failure',
    launchOptions: {
      // Debian's Chromium; no browser is ever downloaded.
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  webServer: [
    {
      command: `npx tsx sandbox/src/main.ts --port ${SANDBOX_PORT} --db :memory:`,
      cwd: repositoryRoot,
      url: `${SANDBOX_URL}/v1/geo/countries`,
      env: { TAWINDO_SANDBOX_ORIGINS: CLIENT_URL },
      reuseExistingServer: false,
      timeout: 60_000,
      stdout: 'ignore',
      stderr: 'pipe',
    },
    {
      command: [
        'npx vite preview --config client/vite.config.ts',
        // Other runs on the machine may serve their own build at the same time.
        `--port ${CLIENT_PORT} --strictPort --bypass-lock`,
        clientDist ? `--outDir ${clientDist}` : '',
      ].join(' '),
      cwd: repositoryRoot,
      url: CLIENT_URL,
      reuseExistingServer: false,
      timeout: 60_000,
      stdout: 'ignore',
      stderr: 'pipe',
    },
  ],
});
