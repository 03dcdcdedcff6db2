// The primitives of end-to-end encrypted chats, on the web view's own cryptography only: ECDH on
// P-256, SHA-256, AES-256-GCM (96-bit nonce, 128-bit tag) and its secure random source. Binary
// values travel as standard Base64 with padding. Nothing here touches storage or the network, so
// the sandbox's scripts can use it as it is. Every "open" gives null on failure and never throws.

export interface EcJwk {
  kty?: unknown;
  crv?: unknown;
  x?: unknown;
  y?: unknown;
  d?: unknown;
  [member: string]: unknown;
}

/** One key pair of a ring. */
export interface KeyPairEntry {
  publicKeyJwk: EcJwk;
  privateKeyJwk: EcJwk;
  fingerprint: string;
}

/** A public key as the platform hands it out. */
export interface PublishedKey {
  fingerprint: string;
  publicKeyJwk: EcJwk;
  retiredAt?: string | null;
  /** When it was published, where the platform says. */
  createdAt?: string | null;
}

export interface Sealed {
  ciphertext: string;
  nonce: string;
}

/** The JWK members the web view's import reads; values are checked by the import itself. */
type EcKeyText = { kty: string; crv: string; x: string; y: string; d?: string };

const subtle = (): SubtleCrypto => globalThis.crypto.subtle;
const EC = { name: 'ECDH', namedCurve: 'P-256' } as const;

export function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

export function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

export function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  return globalThis.crypto.getRandomValues(new Uint8Array(length));
}

function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

const member = (value: unknown): string => (typeof value === 'string' ? value : '');

/** First 32 hex characters of SHA-256 over "{kty}|{crv}|{x}|{y}". */
export async function fingerprintOf(jwk: EcJwk): Promise<string> {
  const text = `${member(jwk.kty)}|${member(jwk.crv)}|${member(jwk.x)}|${member(jwk.y)}`;
  const digest = await subtle().digest('SHA-256', new TextEncoder().encode(text));
  return hex(new Uint8Array(digest)).slice(0, 32);
}

/** Whether an entry can be used: public `x`, private `d` and a fingerprint. */
export function isUsableEntry(value: unknown): value is KeyPairEntry {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Partial<KeyPairEntry>;
  return (
    typeof entry.publicKeyJwk?.x === 'string' &&
    typeof entry.privateKeyJwk?.d === 'string' &&
    typeof entry.fingerprint === 'string' &&
    entry.fingerprint !== ''
  );
}

/** Only the members a public EC key needs: a published key may carry more. */
export function publicPart(jwk: EcJwk): EcJwk {
  return { kty: jwk.kty, crv: jwk.crv, x: jwk.x, y: jwk.y };
}

export async function generateEntry(): Promise<KeyPairEntry> {
  const pair = (await subtle().generateKey(EC, true, ['deriveBits'])) as {
    publicKey: CryptoKey;
    privateKey: CryptoKey;
  };
  const publicKeyJwk = (await subtle().exportKey('jwk', pair.publicKey)) as EcJwk;
  const privateKeyJwk = (await subtle().exportKey('jwk', pair.privateKey)) as EcJwk;
  return { publicKeyJwk, privateKeyJwk, fingerprint: await fingerprintOf(publicKeyJwk) };
}

/** AES key of a pair: SHA-256 of the 256-bit ECDH secret, not exportable. */
export async function derivePairKey(privateJwk: EcJwk, publicJwk: EcJwk): Promise<CryptoKey> {
  const priv = await subtle().importKey(
    'jwk',
    { kty: 'EC', crv: 'P-256', x: privateJwk.x, y: privateJwk.y, d: privateJwk.d } as EcKeyText,
    EC,
    false,
    ['deriveBits'],
  );
  const pub = await subtle().importKey(
    'jwk',
    { kty: 'EC', crv: 'P-256', x: publicJwk.x, y: publicJwk.y } as EcKeyText,
    EC,
    false,
    [],
  );
  const secret = await subtle().deriveBits({ name: 'ECDH', public: pub }, priv, 256);
  const digest = await subtle().digest('SHA-256', secret);
  return subtle().importKey('raw', digest, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

/** Imports 32 raw bytes (a message or group key) for AES-GCM. */
export function importAesKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return subtle().importKey('raw', raw, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

export async function encryptBytes(
  key: CryptoKey,
  plain: Uint8Array<ArrayBuffer>,
): Promise<{ data: Uint8Array<ArrayBuffer>; nonce: Uint8Array<ArrayBuffer> }> {
  const nonce = randomBytes(12);
  const data = await subtle().encrypt({ name: 'AES-GCM', iv: nonce }, key, plain);
  return { data: new Uint8Array(data), nonce };
}

export async function decryptBytes(
  key: CryptoKey,
  data: Uint8Array<ArrayBuffer>,
  nonce: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer> | null> {
  try {
    return new Uint8Array(await subtle().decrypt({ name: 'AES-GCM', iv: nonce }, key, data));
  } catch {
    return null;
  }
}

/** Seals a JSON value under a fresh 12-byte nonce. */
export async function sealJson(key: CryptoKey, value: unknown): Promise<Sealed> {
  const { data, nonce } = await encryptBytes(key, new TextEncoder().encode(JSON.stringify(value)));
  return { ciphertext: toBase64(data), nonce: toBase64(nonce) };
}

/** Opens a sealed JSON; a wrong key, a broken text or bad Base64 give null. */
export async function openJson<T = unknown>(
  key: CryptoKey,
  sealed: { ciphertext?: unknown; nonce?: unknown },
): Promise<T | null> {
  if (typeof sealed.ciphertext !== 'string' || typeof sealed.nonce !== 'string') return null;
  try {
    const plain = await decryptBytes(key, fromBase64(sealed.ciphertext), fromBase64(sealed.nonce));
    if (!plain) return null;
    return JSON.parse(new TextDecoder().decode(plain)) as T;
  } catch {
    return null;
  }
}

/** Active keys of a list: those not retired; when none is, the last key alone. */
export function activeKeys<K extends { retiredAt?: string | null }>(keys: readonly K[]): K[] {
  const active = keys.filter((key) => !key.retiredAt);
  if (active.length > 0) return active;
  return keys.length > 0 ? [keys[keys.length - 1]] : [];
}

/** Current key of a list: the first not retired, else the last. */
export function currentKey<K extends { retiredAt?: string | null }>(
  keys: readonly K[],
): K | undefined {
  return keys.find((key) => !key.retiredAt) ?? keys[keys.length - 1];
}

/**
 * Published keys from an answer of `/chat/keys/{userId}` (or a conversation's peer): `keys`, or an
 * older answer's single top-level key. Fingerprints missing from the answer are computed.
 */
export async function publishedKeysOf(answer: unknown): Promise<PublishedKey[]> {
  if (typeof answer !== 'object' || answer === null) return [];
  const record = answer as { keys?: unknown; publicKeyJwk?: unknown; fingerprint?: unknown };
  const raw: unknown[] = Array.isArray(record.keys)
    ? record.keys
    : record.publicKeyJwk
      ? [{ publicKeyJwk: record.publicKeyJwk, fingerprint: record.fingerprint }]
      : [];
  const keys: PublishedKey[] = [];
  for (const item of raw) {
    if (typeof item !== 'object' || item === null) continue;
    const key = item as {
      publicKeyJwk?: unknown;
      fingerprint?: unknown;
      retiredAt?: unknown;
      createdAt?: unknown;
    };
    if (typeof key.publicKeyJwk !== 'object' || key.publicKeyJwk === null) continue;
    const jwk = key.publicKeyJwk as EcJwk;
    if (typeof jwk.x !== 'string') continue;
    keys.push({
      publicKeyJwk: jwk,
      fingerprint:
        typeof key.fingerprint === 'string' && key.fingerprint
          ? key.fingerprint
          : await fingerprintOf(jwk),
      retiredAt: typeof key.retiredAt === 'string' ? key.retiredAt : null,
      createdAt: typeof key.createdAt === 'string' ? key.createdAt : null,
    });
  }
  return keys;
}
