/**
 * Starts the client again from its start page, so start-up restores the new session from
 * storage (after a role switch or a PIN set by code).
 */
export function reloadApp(): void {
  window.location.replace(window.location.pathname);
}
