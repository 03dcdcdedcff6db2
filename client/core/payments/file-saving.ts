import type { ApiClient } from '../api/api-client';
import { isDesktopHost } from '../startup/platform';

const DOWNLOAD_FAILED = 'Could not download the file. Please try again.';

/** A server- or caller-given name, reduced to a plain file name: it never names a folder. */
export function plainFileName(name: string, fallback = 'download'): string {
  const last = name.split(/[/\\]/).pop() ?? '';
  // Control characters and a name of dots only are no file name either.
  const cleaned = Array.from(last)
    .filter((c) => c.charCodeAt(0) >= 0x20 && c.charCodeAt(0) !== 0x7f)
    .join('')
    .trim();
  return cleaned && !/^\.+$/.test(cleaned) ? cleaned : fallback;
}

/** Standard base64 with padding. */
export async function toBase64(bytes: Blob): Promise<string> {
  const buffer = new Uint8Array(await bytes.arrayBuffer());
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < buffer.length; i += chunk) {
    binary += String.fromCharCode(...buffer.subarray(i, i + chunk));
  }
  return btoa(binary);
}

/**
 * Saves bytes: through the host's save dialog in the desktop program, as a page download in
 * a plain browser. Answers false when the person cancelled the dialog; failures reach the caller.
 *
 * Usage: `await saveFile(pdfBlob, 'receipt-1042.pdf')`
 */
export async function saveFile(bytes: Blob, name: string): Promise<boolean> {
  const fileName = plainFileName(name);
  if (isDesktopHost) {
    const bridge = await import('../startup/desktop-bridge');
    return bridge.saveOnDesktop(await toBase64(bytes), fileName);
  }
  const url = URL.createObjectURL(bytes);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return true;
}

/** The host's message box in the desktop program, else the page's own. */
export async function showMessage(text: string): Promise<void> {
  if (isDesktopHost) {
    const { hostBridge } = await import('../startup/platform');
    try {
      await hostBridge()?.invoke('show_message', { message: text });
      return;
    } catch {
      // fall back to the page's own box
    }
  }
  window.alert(text);
}

/**
 * Fetches a file the API hands out and saves it under the server's name (else the path's last
 * segment); a failure shows its own message and answers false.
 *
 * Usage: `void downloadFile(api, '/me/statements/2026-03.pdf')`
 */
export async function downloadFile(api: ApiClient, path: string): Promise<boolean> {
  try {
    const { blob, filename } = await api.fetchDownload(path);
    return await saveFile(blob, filename);
  } catch {
    await showMessage(DOWNLOAD_FAILED);
    return false;
  }
}

/**
 * Shares one file through the system share service when it takes files (a cancelled share
 * counts as shared) and answers true; otherwise saves it and answers false, and the caller
 * says it was saved.
 */
export async function shareFile(
  bytes: Blob,
  name: string,
  title: string,
  text: string,
): Promise<boolean> {
  const file = new File([bytes], plainFileName(name), { type: bytes.type });
  const data = { files: [file], title, text };
  if (typeof navigator.share === 'function' && navigator.canShare?.(data)) {
    try {
      await navigator.share(data);
    } catch (error) {
      if (!(error instanceof DOMException && error.name === 'AbortError')) throw error;
    }
    return true;
  }
  await saveFile(bytes, name);
  return false;
}

export interface PlayableFile {
  url: string;
  savedTo: null;
  /** The caller releases the address with `URL.revokeObjectURL` when done. */
  mustRelease: true;
}

/** Saves the bytes and answers an in-memory address to play them from. */
export async function saveForPlayback(bytes: Blob, name: string): Promise<PlayableFile> {
  await saveFile(bytes, name);
  return { url: URL.createObjectURL(bytes), savedTo: null, mustRelease: true };
}
