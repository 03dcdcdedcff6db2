import { ApiError, problemFromBody } from './api-error';

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
}

export interface DeviceIdentity {
  deviceId: string;
  label?: string;
  platform?: string;
  appVersion?: string;
}

export type TokenListener = (tokens: TokenPair | null) => void;

/** Query values; absent ones and empty texts are left out of the URL. */
export type QueryValue = string | number | boolean | null | undefined;
export type QueryParams = Record<string, QueryValue>;

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface RequestOptions {
  query?: QueryParams;
  /** Any JSON value; leave it out to send no body. */
  body?: unknown;
  headers?: Record<string, string>;
  /** Hand back the whole envelope instead of its `data`. */
  raw?: boolean;
  /** false: a 401 is reported at once, without renewing the tokens. */
  retry?: boolean;
}

export interface Pagination {
  total: number;
  [member: string]: unknown;
}

/** The whole answer of a list endpoint. */
export interface ListEnvelope<T> {
  data: T[];
  meta?: { pagination?: Pagination; [member: string]: unknown };
  [member: string]: unknown;
}

export interface UploadOptions {
  /** Called with the sent fraction, 0..1. */
  onProgress?: (fraction: number) => void;
  retry?: boolean;
}

export interface Download {
  blob: Blob;
  filename: string;
}

interface TransportAnswer {
  status: number;
  statusText: string;
  text: string;
}

const DEFAULT_RENEWAL_SKEW_MS = 30_000;

function pageHref(): string | undefined {
  return typeof location === 'undefined' ? undefined : location.href;
}

function isPresent(value: string | undefined): value is string {
  return value !== undefined && value !== '';
}

/** The one road from the client to the platform's API. */
export class ApiClient {
  private readonly baseUrl: string;
  private tokens: TokenPair | null = null;
  private device: DeviceIdentity | null = null;
  private readonly listeners: TokenListener[] = [];
  private renewal: Promise<boolean> | null = null;

  constructor(baseUrl: string) {
    this.baseUrl = baseUrl.replace(/\/+$/, '');
  }

  // ---- state ----

  setDevice(device: DeviceIdentity | null | undefined): void {
    this.device = device ?? null;
  }

  setTokens(tokens: TokenPair | null | undefined): void {
    this.tokens = tokens ?? null;
    for (const listener of [...this.listeners]) listener(this.tokens);
  }

  getTokens(): TokenPair | null {
    return this.tokens;
  }

  onTokenChange(listener: TokenListener): () => void {
    this.listeners.push(listener);
    return () => {
      const at = this.listeners.indexOf(listener);
      if (at >= 0) this.listeners.splice(at, 1);
    };
  }

  absoluteUrl(path: string): string {
    return new URL(this.baseUrl + path, pageHref()).toString();
  }

  // ---- generic requests ----

  async request<T = unknown>(
    method: HttpMethod,
    path: string,
    options: RequestOptions = {},
  ): Promise<T> {
    const url = this.buildUrl(path, options.query);
    const headers = new Headers({ 'Content-Type': 'application/json' });
    this.addDeviceHeaders(headers);
    for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
    if (this.tokens?.accessToken) headers.set('Authorization', `Bearer ${this.tokens.accessToken}`);

    const response = await fetch(url, {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
    });

    if (response.status === 401 && (await this.renewAfter401(options.retry))) {
      return this.request<T>(method, path, { ...options, retry: false });
    }
    if (!response.ok) throw await errorFromResponse(response);
    if (response.status === 204) return undefined as T;

    const text = await response.text();
    let envelope: unknown;
    try {
      envelope = JSON.parse(text);
    } catch {
      // Usually a wrong API base URL that points at a web page.
      throw new ApiError(response.status, {
        type: 'about:blank',
        title: 'Unexpected response',
        status: response.status,
        detail: `${new URL(url).origin} did not return JSON — check the app's API base URL.`,
      });
    }
    if (options.raw) return envelope as T;
    return (envelope as { data?: unknown } | null)?.data as T;
  }

  get<T = unknown>(path: string, query?: QueryParams): Promise<T> {
    return this.request<T>('GET', path, { query });
  }

  post<T = unknown>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> {
    return this.request<T>('POST', path, { body, headers });
  }

  patch<T = unknown>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> {
    return this.request<T>('PATCH', path, { body, headers });
  }

  put<T = unknown>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> {
    return this.request<T>('PUT', path, { body, headers });
  }

  del<T = unknown>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> {
    return this.request<T>('DELETE', path, { body, headers });
  }

  /** A paged list read: the whole envelope, `data` (the items) and `meta`. */
  list<T = unknown>(path: string, query?: QueryParams): Promise<ListEnvelope<T>> {
    return this.request<ListEnvelope<T>>('GET', path, { query, raw: true });
  }

  // ---- files and binary bodies ----

  /**
   * Posts a multipart form: `file` first, then the non-empty text fields, then the extra
   * files each named after its part. Answers the envelope's `data`.
   */
  async upload<T = unknown>(
    path: string,
    file: Blob,
    fields: Record<string, string | null | undefined> = {},
    files: Record<string, Blob | null | undefined> = {},
    options: UploadOptions = {},
  ): Promise<T> {
    const form = new FormData();
    form.append('file', file);
    for (const [name, value] of Object.entries(fields)) {
      if (value !== undefined && value !== null && value !== '') form.append(name, value);
    }
    for (const [name, part] of Object.entries(files)) {
      if (part) form.append(name, part, name);
    }
    const headers = new Headers();
    this.addDeviceHeaders(headers);
    if (this.tokens?.accessToken) headers.set('Authorization', `Bearer ${this.tokens.accessToken}`);

    const answer = await sendForm(this.buildUrl(path), headers, form, options.onProgress);

    if (answer.status === 401 && (await this.renewAfter401(options.retry))) {
      options.onProgress?.(0);
      return this.upload<T>(path, file, fields, files, { ...options, retry: false });
    }
    if (answer.status < 200 || answer.status > 299) {
      throw new ApiError(
        answer.status,
        problemFromBody(answer.status, answer.statusText, answer.text),
      );
    }
    // The upload path expects JSON; anything else is a plain parse error.
    const data = (JSON.parse(answer.text) as { data?: unknown } | null)?.data as T;
    options.onProgress?.(1);
    return data;
  }

  /** The raw body bytes of a GET (chat media, drive files). */
  async fetchBlob(path: string): Promise<Blob> {
    const response = await this.fetchBinary(path, true);
    return response.blob();
  }

  /** A downloadable file with the name the server gives it. */
  async fetchDownload(path: string): Promise<Download> {
    const response = await this.fetchBinary(path, false);
    const blob = await response.blob();
    return { blob, filename: downloadName(response.headers.get('Content-Disposition'), path) };
  }

  private async fetchBinary(path: string, withDevice: boolean): Promise<Response> {
    const send = () => {
      const headers = new Headers();
      if (withDevice) this.addDeviceHeaders(headers);
      if (this.tokens?.accessToken)
        headers.set('Authorization', `Bearer ${this.tokens.accessToken}`);
      return fetch(this.buildUrl(path), { method: 'GET', headers });
    };
    let response = await send();
    if (response.status === 401 && (await this.renewAfter401(true))) response = await send();
    if (!response.ok) throw await errorFromResponse(response);
    return response;
  }

  /** Turns a media path the API hands out into a loadable address. */
  resolveMediaUrl(value: string | null | undefined): string | undefined {
    if (!value) return undefined;
    if (/^(https?|data|blob):/i.test(value) || !value.startsWith('/v1/')) return value;
    return new URL(this.baseUrl, pageHref()).origin + value;
  }

  // ---- authentication and devices ----

  /** Sign-in; a 401 here means wrong credentials and never triggers a renewal. */
  login<T = unknown>(body: object): Promise<T> {
    return this.request<T>('POST', '/auth/login', { body, retry: false });
  }

  logout<T = unknown>(): Promise<T> {
    return this.request<T>('POST', '/auth/logout', {
      body: { refreshToken: this.tokens?.refreshToken },
    });
  }

  signOutOtherDevices<T = unknown>(): Promise<T> {
    return this.request<T>('POST', '/me/devices/sign-out-others');
  }

  signOutDevice<T = unknown>(id: string): Promise<T> {
    return this.request<T>('DELETE', `/me/devices/${encodeURIComponent(id)}`);
  }

  // ---- renewal ----

  /** Renews the token pair; concurrent callers share one renewal. */
  refresh(): Promise<boolean> {
    if (this.renewal) return this.renewal;
    const renewal = this.renew().finally(() => {
      if (this.renewal === renewal) this.renewal = null;
    });
    this.renewal = renewal;
    return renewal;
  }

  /** Renews ahead of time when the access token expires within `skewMs`. */
  async ensureFreshAccessToken(skewMs = DEFAULT_RENEWAL_SKEW_MS): Promise<void> {
    const tokens = this.tokens;
    if (!tokens?.accessToken || !tokens.refreshToken) return;
    const exp = jwtPayload(tokens.accessToken)?.exp;
    if (typeof exp !== 'number' || !Number.isFinite(exp)) return;
    if (exp * 1000 - skewMs > Date.now()) return;
    await this.refresh();
  }

  private async renewAfter401(retry: boolean | undefined): Promise<boolean> {
    if (retry === false || !this.tokens?.refreshToken) return false;
    return this.refresh();
  }

  private async renew(): Promise<boolean> {
    const refreshToken = this.tokens?.refreshToken;
    if (!refreshToken) return false;
    // A sign-out or a new sign-in while the renewal ran must not be undone by its answer.
    const stillCurrent = () => this.tokens?.refreshToken === refreshToken;
    try {
      const headers = new Headers({ 'Content-Type': 'application/json' });
      this.addDeviceHeaders(headers);
      const response = await fetch(this.buildUrl('/auth/refresh'), {
        method: 'POST',
        headers,
        body: JSON.stringify({ refreshToken }),
      });
      if (response.status === 401 || response.status === 403) {
        if (stillCurrent()) this.setTokens(null);
        return false;
      }
      if (!response.ok) return false;
      const data = ((await response.json()) as { data?: unknown } | null)?.data;
      const pair =
        data !== null && typeof data === 'object' && 'tokens' in data
          ? (data as { tokens: unknown }).tokens
          : data;
      const { accessToken, refreshToken: nextRefresh } = (pair ?? {}) as Partial<TokenPair>;
      if (typeof accessToken !== 'string' || !accessToken) return false;
      if (typeof nextRefresh !== 'string' || !nextRefresh) return false;
      if (!stillCurrent()) return false;
      this.setTokens({ accessToken, refreshToken: nextRefresh });
      return true;
    } catch {
      return false;
    }
  }

  // ---- building blocks ----

  private buildUrl(path: string, query?: QueryParams): string {
    const url = new URL(this.baseUrl + path, pageHref());
    for (const [name, value] of Object.entries(query ?? {})) {
      if (value === undefined || value === null || value === '') continue;
      url.searchParams.set(name, String(value));
    }
    return url.toString();
  }

  private addDeviceHeaders(headers: Headers): void {
    const device = this.device;
    if (!device?.deviceId) return;
    headers.set('X-Device-Id', device.deviceId);
    if (isPresent(device.label)) headers.set('X-Device-Label', device.label);
    if (isPresent(device.platform)) headers.set('X-Device-Platform', device.platform);
    if (isPresent(device.appVersion)) headers.set('X-Device-Version', device.appVersion);
  }
}

async function errorFromResponse(response: Response): Promise<ApiError> {
  let body = '';
  try {
    body = await response.text();
  } catch {
    // an unreadable body counts as not JSON
  }
  return new ApiError(response.status, problemFromBody(response.status, response.statusText, body));
}

/** The payload of a JSON Web Token, or undefined when it cannot be read. */
export function jwtPayload(token: string): Record<string, unknown> | undefined {
  try {
    const segment = token.split('.')[1];
    if (!segment) return undefined;
    const binary = atob(segment.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return payload !== null && typeof payload === 'object' && !Array.isArray(payload)
      ? (payload as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The file name of a download: the `filename` parameter of `Content-Disposition` (or its
 * encoded `filename*` form), else the last segment of the requested path, else "download".
 */
export function downloadName(contentDisposition: string | null, path: string): string {
  const header = contentDisposition ?? '';
  const plain = /filename\s*=\s*("?)([^"]*)/i.exec(header);
  let name = plain ? plain[2] : '';
  // Without quotes the value ends at the next parameter.
  if (plain && !plain[1]) name = name.split(';')[0].trim();
  if (!name) {
    const encoded = /filename\*\s*=\s*([^';]*)'[^']*'([^;]*)/i.exec(header);
    if (encoded) name = safeDecode(encoded[2].trim());
  }
  if (!name) name = safeDecode(path.split(/[?#]/)[0].split('/').pop() ?? '');
  // The name only suggests a file name; never let it name a folder.
  name = name.split(/[/\\]/).pop()?.trim() ?? '';
  return name || 'download';
}

function safeDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** One multipart POST through a transport that reports upload progress. */
function sendForm(
  url: string,
  headers: Headers,
  form: FormData,
  onProgress: ((fraction: number) => void) | undefined,
): Promise<TransportAnswer> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('POST', url);
    headers.forEach((value, name) => xhr.setRequestHeader(name, value));
    if (onProgress) {
      let sent = false;
      xhr.upload.onprogress = (event) => {
        if (!sent && event.lengthComputable && event.total > 0) {
          onProgress(Math.min(1, event.loaded / event.total));
        }
      };
      xhr.upload.onload = () => {
        sent = true;
        onProgress(0.99);
      };
    }
    xhr.onload = () =>
      resolve({ status: xhr.status, statusText: xhr.statusText, text: xhr.responseText });
    xhr.onerror = () => reject(new TypeError('Network request failed'));
    xhr.onabort = () => reject(new TypeError('Network request failed'));
    xhr.send(form);
  });
}
