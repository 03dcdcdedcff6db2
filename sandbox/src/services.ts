import type { Db } from './db/database';

/** Tunable rules of the sandbox; tests shorten them. */
export interface SandboxSettings {
  /** Lifetime of access tokens (default 15 minutes). */
  accessTokenTtlSeconds: number;
  /** Lifetime of a session without use; each renewal extends it. */
  refreshTokenTtlSeconds: number;
  /** Consecutive wrong PINs per phone before sign-in is locked. */
  pinMaxFailures: number;
  pinLockSeconds: number;
  otpTtlSeconds: number;
  /** Wrong guesses allowed per one-time code before it is void. */
  otpMaxAttempts: number;
  verificationTtlSeconds: number;
}

export const DEFAULT_SETTINGS: SandboxSettings = {
  accessTokenTtlSeconds: 15 * 60,
  refreshTokenTtlSeconds: 30 * 24 * 60 * 60,
  pinMaxFailures: 5,
  pinLockSeconds: 5 * 60,
  otpTtlSeconds: 10 * 60,
  otpMaxAttempts: 5,
  verificationTtlSeconds: 15 * 60,
};

/** What the sandbox answers at /app-version; the test control changes it. */
export interface AppVersionSettings {
  /** Newest version; installed versions below it are offered the update. Null: none offered. */
  latestVersion: string | null;
  /** Oldest version still allowed; versions below it must update. Null: none required. */
  minimumVersion: string | null;
  storeUrl: string | null;
  storeName: string | null;
  releaseNotes: string | null;
}

export const DEFAULT_APP_VERSION: AppVersionSettings = {
  latestVersion: null,
  minimumVersion: null,
  storeUrl: 'https://downloads.tawindo.test/desktop',
  storeName: 'the Tawindo download page',
  releaseNotes: null,
};

export interface SmsMessage {
  phone: string;
  purpose: string;
  code: string;
  text: string;
  sentAt: number;
}

/** What /geo/maps-config answers; the test control names a static-map provider. */
export interface MapsConfig {
  provider: 'osm' | 'google';
  googleMapsApiKey: string | null;
}

export const DEFAULT_MAPS_CONFIG: MapsConfig = { provider: 'osm', googleMapsApiKey: null };

/** Everything a request handler may use. */
export interface Services {
  db: Db;
  settings: SandboxSettings;
  appVersion: AppVersionSettings;
  mapsConfig: MapsConfig;
  /** Milliseconds since the epoch; replaceable in tests. */
  now(): number;
  log(line: string): void;
  signingKey: Buffer;
  /** Text messages "sent" by the sandbox, newest last; read by the test control. */
  sms: SmsMessage[];
  controls: boolean;
  /** Empties every data table and seeds the demo data again. */
  reset(): Promise<void>;
  /** What each mounted route accepts and answers. */
  routes(): RouteInfo[];
}

export interface RouteInfo {
  area: string;
  method: string;
  path: string;
  access: string;
  summary: string;
  accepts?: string;
  answers: Record<number, string>;
}
