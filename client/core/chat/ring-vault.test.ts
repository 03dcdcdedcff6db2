import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../startup/platform';
import { generateEntry, type KeyPairEntry } from './chat-crypto';
import { forgetRingsForTesting, loadRing, ringKey, setRingVault } from './key-ring';
import { aesVault, secretStoreVault, type RingVault } from './ring-vault';

const NO_STORE = 'no secret store is available on this computer';

/** The desktop host's secret commands over a map, answering as the host does. */
function fakeHost(mode: { fail?: string } = {}) {
  const kept = new Map<string, string>();
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    if (mode.fail) throw mode.fail;
    const userId = String(args?.userId);
    if (command === 'chat_secret_read') return kept.get(userId) ?? null;
    if (command === 'chat_secret_save') {
      kept.set(userId, String(args?.secret));
      return true;
    }
    throw `the host has no command named "${command}"`;
  });
  const bridge = { invoke, listen: vi.fn(), unlisten: vi.fn() } as unknown as HostBridge;
  return { bridge, invoke, kept, mode };
}

let fallback: RingVault;
beforeEach(() => {
  const key = crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
  fallback = aesVault(() => key);
});
afterEach(() => {
  forgetRingsForTesting();
  localStorage.clear();
});

function useHost(host: ReturnType<typeof fakeHost>) {
  // A new vault each time, as after a restart: nothing is remembered but what the host keeps.
  setRingVault(secretStoreVault(host.bridge, fallback));
}

const stored = (userId: string) => localStorage.getItem(ringKey(userId)) ?? '';

function expectNoKeyMaterial(entry: KeyPairEntry) {
  const all = Object.keys(localStorage)
    .map((k) => localStorage.getItem(k))
    .join('\n');
  expect(all).not.toContain(entry.privateKeyJwk.d as string);
  expect(all).not.toContain(entry.publicKeyJwk.x as string);
}

describe('the key ring kept by the desktop secret store', () => {
  it('seals with a key the secret store keeps, which nothing else can open', async () => {
    const host = fakeHost();
    useHost(host);
    const [entry] = await loadRing('u1');
    expect(JSON.parse(stored('u1'))).toMatchObject({ tawindoProtected: 1, store: 'system' });
    expectNoKeyMaterial(entry);
    // One random 256-bit secret, never written to the web view's storage.
    const secret = host.kept.get('u1')!;
    expect(atob(secret)).toHaveLength(32);
    expect(stored('u1')).not.toContain(secret);
    expect(await fallback.open('u1', stored('u1'))).toBeNull();

    forgetRingsForTesting();
    useHost(host);
    expect((await loadRing('u1'))[0].fingerprint).toBe(entry.fingerprint);
    expect(host.invoke).toHaveBeenCalledTimes(3); // read, save, then one read after the restart
  });

  it.each([
    ['a plain ring of an older version', async (e: KeyPairEntry) => JSON.stringify([e])],
    [
      'a ring sealed by the web view key',
      (e: KeyPairEntry) => fallback.seal('u1', JSON.stringify([e])),
    ],
  ])('moves %s into it, leaving nothing of the old form', async (_name, form) => {
    const entry = await generateEntry();
    const old = await form(entry);
    localStorage.setItem(ringKey('u1'), old);
    useHost(fakeHost());
    expect((await loadRing('u1'))[0].fingerprint).toBe(entry.fingerprint);
    expect(stored('u1')).not.toBe(old);
    expect(JSON.parse(stored('u1'))).toMatchObject({ store: 'system' });
    expectNoKeyMaterial(entry);
  });

  it.each([
    ['has no secret store', NO_STORE],
    ['is older and lacks the command', 'the host has no command named "chat_secret_read"'],
  ])('falls back to the web view key where the host %s', async (_name, answer) => {
    const host = fakeHost({ fail: answer });
    useHost(host);
    const [entry] = await loadRing('u1');
    expect(JSON.parse(stored('u1'))).not.toHaveProperty('store');
    expect(await fallback.open('u1', stored('u1'))).toContain(entry.fingerprint);
    expectNoKeyMaterial(entry);
  });

  it('keeps a sealed ring untouched while the secret store cannot be reached', async () => {
    const host = fakeHost();
    useHost(host);
    const [entry] = await loadRing('u1');
    const before = stored('u1');
    forgetRingsForTesting();
    host.mode.fail = NO_STORE;
    useHost(host);
    // Not a new ring: the keys are still there, just out of reach for now.
    await expect(loadRing('u1')).rejects.toThrow();
    expect(stored('u1')).toBe(before);
    expect(Object.keys(localStorage).some((k) => k.includes('salvage'))).toBe(false);
    host.mode.fail = undefined;
    expect((await loadRing('u1'))[0].fingerprint).toBe(entry.fingerprint);
  });

  it('does not fall back silently when the secret store refuses', async () => {
    const host = fakeHost({ fail: 'the secret store could not keep the chat keys: locked' });
    useHost(host);
    await expect(loadRing('u1')).rejects.toThrow('locked');
    expect(localStorage.getItem(ringKey('u1'))).toBeNull();
  });

  it('makes one secret when two seals race on a first run', async () => {
    const host = fakeHost();
    const vault = secretStoreVault(host.bridge, fallback);
    const [a, b] = await Promise.all([vault.seal('u1', 'one'), vault.seal('u1', 'two')]);
    expect(host.invoke.mock.calls.filter(([c]) => c === 'chat_secret_save')).toHaveLength(1);
    expect(await vault.open('u1', a)).toBe('one');
    expect(await vault.open('u1', b)).toBe('two');
  });
});
