import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { generateEntry } from './chat-crypto';
import {
  aesVault,
  forgetRingsForTesting,
  legacyPairKey,
  loadRing,
  makeCurrent,
  ringKey,
  setRingVault,
  UNREADABLE_WARNING,
} from './key-ring';

// The vault as on a machine without a secret store: one non-extractable AES key.
beforeEach(() => {
  const key = crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
  setRingVault(aesVault(() => key));
});
afterEach(() => forgetRingsForTesting());

/** Every stored value, so a test can look for key material in the clear. */
function storedText(): string {
  let all = '';
  for (let i = 0; i < localStorage.length; i += 1) {
    all += localStorage.getItem(localStorage.key(i)!) ?? '';
  }
  return all;
}

describe('the key ring at rest', () => {
  it('protects a plain ring of an older version and keeps reading it', async () => {
    const entry = await generateEntry();
    localStorage.setItem(ringKey('u1'), JSON.stringify([entry]));
    const ring = await loadRing('u1');
    expect(ring[0].fingerprint).toBe(entry.fingerprint);
    expect(storedText()).not.toContain(entry.privateKeyJwk.d as string);
    expect(storedText()).not.toContain(entry.publicKeyJwk.x as string);
    forgetRingsForTesting();
    expect((await loadRing('u1'))[0].fingerprint).toBe(entry.fingerprint);
  });

  it('seeds the ring from a legacy single pair with the same fingerprint, then removes it', async () => {
    const entry = await generateEntry();
    localStorage.setItem(
      legacyPairKey('u1'),
      JSON.stringify({ publicKeyJwk: entry.publicKeyJwk, privateKeyJwk: entry.privateKeyJwk }),
    );
    const ring = await loadRing('u1');
    expect(ring.map((k) => k.fingerprint)).toEqual([entry.fingerprint]);
    expect(localStorage.getItem(legacyPairKey('u1'))).toBeNull();
    expect(storedText()).not.toContain(entry.privateKeyJwk.d as string);
  });

  it('archives an unreadable value, protected, before generating a new pair', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    localStorage.setItem(ringKey('u1'), 'not json {');
    const ring = await loadRing('u1');
    expect(ring).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith(UNREADABLE_WARNING);
    const salvage = Object.keys(localStorage).filter((k) =>
      k.startsWith('tw_chat_ring_salvage_u1_'),
    );
    expect(salvage).toHaveLength(1);
    expect(localStorage.getItem(salvage[0])).not.toContain('not json');
    warn.mockRestore();
  });

  it('shares one load between concurrent callers, and makes an older key current', async () => {
    const [a, b] = await Promise.all([loadRing('u2'), loadRing('u2')]);
    expect(a).toBe(b);
    const old = await generateEntry();
    localStorage.setItem(ringKey('u3'), JSON.stringify([await generateEntry(), old]));
    const ring = await makeCurrent('u3', old.fingerprint);
    expect(ring.map((k) => k.fingerprint)).toEqual([old.fingerprint, expect.any(String)]);
    expect(new Set(ring.map((k) => k.fingerprint)).size).toBe(2);
    forgetRingsForTesting();
    expect((await loadRing('u3'))[0].fingerprint).toBe(old.fingerprint);
  });

  it('cannot be opened by another wrapping key (another user of the machine)', async () => {
    await loadRing('u4');
    forgetRingsForTesting();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const other = crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, [
      'encrypt',
      'decrypt',
    ]);
    setRingVault(aesVault(() => other));
    await loadRing('u4');
    expect(warn).toHaveBeenCalledWith(UNREADABLE_WARNING);
    warn.mockRestore();
  });
});
