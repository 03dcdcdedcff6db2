// Deployment settings fixed when the client is built.
export const API_BASE_URL: string =
  typeof __TAWINDO_API_BASE_URL__ === 'string'
    ? __TAWINDO_API_BASE_URL__
    : 'http://127.0.0.1:8787/v1';
