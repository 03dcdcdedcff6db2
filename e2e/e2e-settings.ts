// Where the browser tests find the sandbox and the built client. The defaults are the ones the
// project documents; the environment may move them so two runs on one machine do not collide.
export const SANDBOX_PORT = Number(process.env.TAWINDO_E2E_SANDBOX_PORT ?? 8787);
export const CLIENT_PORT = Number(process.env.TAWINDO_E2E_CLIENT_PORT ?? 4173);

export const SANDBOX_URL = `http://127.0.0.1:${SANDBOX_PORT}`;
export const CLIENT_URL = `http://127.0.0.1:${CLIENT_PORT}`;
