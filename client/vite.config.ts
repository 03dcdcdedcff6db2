import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// The API base URL is fixed when the client is built. Local builds talk to the sandbox.
const apiBase = process.env.TAWINDO_API_BASE_URL ?? 'http://127.0.0.1:8787/v1';
// Map tiles: the public OpenStreetMap server unless the build names another (the sandbox's).
const mapTiles =
  process.env.TAWINDO_MAP_TILE_URL || 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';
// Support contact channels of this deployment.
const support = {
  whatsapp: process.env.TAWINDO_SUPPORT_WHATSAPP ?? '+254 711 082 000',
  phone: process.env.TAWINDO_SUPPORT_PHONE ?? '+254 20 765 4000',
  email: process.env.TAWINDO_SUPPORT_EMAIL ?? 'support@tawindo.co.ke',
};

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  plugins: [react()],
  base: './',
  define: {
    __TAWINDO_API_BASE_URL__: JSON.stringify(apiBase),
    __TAWINDO_MAP_TILE_URL__: JSON.stringify(mapTiles),
    __TAWINDO_SUPPORT_WHATSAPP__: JSON.stringify(support.whatsapp),
    __TAWINDO_SUPPORT_PHONE__: JSON.stringify(support.phone),
    __TAWINDO_SUPPORT_EMAIL__: JSON.stringify(support.email),
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true, sourcemap: false },
});
