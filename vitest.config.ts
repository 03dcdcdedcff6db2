import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  define: {
    __TAWINDO_API_BASE_URL__: JSON.stringify('http://api.test/v1'),
    __TAWINDO_MAP_TILE_URL__: JSON.stringify('http://tiles.test/{z}/{x}/{y}.png'),
    __TAWINDO_SUPPORT_WHATSAPP__: JSON.stringify('+254 711 082 000'),
    __TAWINDO_SUPPORT_PHONE__: JSON.stringify('+254 20 765 4000'),
    __TAWINDO_SUPPORT_EMAIL__: JSON.stringify('support@tawindo.co.ke'),
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'client',
          include: ['client/**/*.test.{ts,tsx}'],
          environment: 'jsdom',
          globals: true,
          setupFiles: ['client/test/setup.ts'],
          globalSetup: ['sandbox/src/test/status-clips-setup.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'sandbox',
          include: ['sandbox/**/*.test.ts'],
          environment: 'node',
          globals: true,
          globalSetup: ['sandbox/src/test/status-clips-setup.ts'],
        },
      },
    ],
  },
});
